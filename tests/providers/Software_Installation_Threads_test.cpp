// Firmware installed over and over, while one download hangs on a server
// that never answers and eight clients walk the Ethernet ports and the
// firmware identities: no deadlock, every read answers, none sees a
// catalogue half built.
#include <cstdlib>
#include <fstream>

#include "tests/providers/Firmware_Test_Support.h"

namespace service_test {
namespace {

constexpr int kReaders = 8;
constexpr int kInstalls = 6;

class Software_Installation_Threads : public Service_Test {};

TEST_F(Software_Installation_Threads, InstallsAndAHangingDownloadMeetReaders) {
  setenv("NRV_DOWNLOAD_TIMEOUT", "3", 1);
  const PathData service = only("NRVTAVO_SoftwareInstallationService");
  const PathData port = instance_where("NRVTAVO_EthernetPort", "DeviceID", kNicPort).path;
  const size_t ports = all("NRVTAVO_EthernetPort").size();
  Readers readers(kReaders, [&](Read_Faults& f) {
    const Result found = host_->enumerateInstances(kNs, "NRVTAVO_EthernetPort");
    const Result images = host_->enumerateInstances(kNs, "NRVTAVO_FlashImageSoftwareIdentity");
    if (!found.ok() || !images.ok()) ++f.failed;
    if (found.instances.size() != ports || images.instances.size() != 2) ++f.torn;
  });
  Http_Server silent(Http_Server::Mode::kSilent);
  std::thread hanging([&] {
    EXPECT_EQ(returned(call(service, "InstallFromURI", {{"URI", str(silent.url())}, {"Target", ref(port)}})), 4107);
  });
  const std::string path = std::string(std::getenv("NRV_SYSROOT")) + "/threads.img";
  for (int i = 0; i < kInstalls; ++i) {
    const Bytes bytes = image("10.8.0." + std::to_string(i));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_EQ(returned(call(service, "InstallFromURI", {{"URI", str(path)}, {"Target", ref(port)}})), 0);
  }
  hanging.join();
  readers.stop_and_check();
  unsetenv("NRV_DOWNLOAD_TIMEOUT");
}

}  // namespace
}  // namespace service_test
