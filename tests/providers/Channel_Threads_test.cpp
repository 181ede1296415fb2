// Channel modes and types changed over and over while eight clients
// enumerate the channel settings and walk the service's links, and while
// adapter rebuilds are forced through the provider's configuration: no
// deadlock, every read answers within a bound, every read sees all 25
// channels whole, and the last change stays.
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

constexpr int kReaders = 8;
constexpr int kChanges = 10;
constexpr size_t kChannels = 25;

class Channel_Threads : public Service_Test {
 protected:
  PathData sfp_channel() {
    return instance_where("NRVTAVO_ChannelSettingData", "InstanceID",
                          "NRV:TAVO ChannelSettingData:NV52C4213A07719:0090FA5C2E100000")
        .path;
  }
};

TEST_F(Channel_Threads, ModeAndTypeChangesMeetReadersAndRebuilds) {
  const PathData service = only("NRVTAVO_ChannelMgmtService");
  const PathData target = sfp_channel();
  Readers readers(kReaders, [&](Read_Faults& f) {
    const Result channels = host_->enumerateInstances(kNs, "NRVTAVO_ChannelSettingData");
    if (!channels.ok()) ++f.failed;
    if (channels.instances.size() != kChannels) ++f.torn;
    for (const HostInstance& c : channels.instances)
      if (text(c, "ChannelType").empty() || text(c, "ConfiguredMgmtType").empty()) ++f.torn;
    if (!host_->referenceNames(service).ok()) ++f.failed;
  });

  // The configuration file the forced rebuilds are saved in.
  std::filesystem::create_directories(std::string(std::getenv("NRV_SYSROOT")) + "/etc");
  std::thread rebuilds([&] {
    HostInstance refresh;
    refresh.path = path("NRVTAVO_ProviderConfigSetting.InstanceID=\"Norvane TAVO Provider:adapterrefresh\"");
    refresh.properties = refresh.path.keys;
    refresh.properties.emplace_back("current", u32(1));
    for (int i = 0; i < kChanges; ++i) EXPECT_EQ(host_->modifyInstance(refresh, std::vector<std::string>{"current"}).rc, CMPI_RC_OK);
  });

  for (int i = 0; i < kChanges; ++i) {
    const bool odd = i % 2 != 0;
    EXPECT_EQ(returned(call(service, "SetCMMode", {{"Target", ref(target)}, {"CMMode", Datum::unsignedInt(CMPI_uint8, odd ? 1 : 3)}})), 0);
    EXPECT_EQ(returned(call(service, "SetCMChannelType",
                            {{"Target", ref(target)},
                             {"ChannelType1", Datum::unsignedInt(CMPI_uint8, odd ? 2 : 4)},
                             {"ChannelType2", Datum::unsignedInt(CMPI_uint8, odd ? 4 : 2)}})),
              0);
  }
  rebuilds.join();
  readers.stop_and_check();

  restart();
  const HostInstance last = instance_where("NRVTAVO_ChannelSettingData", "InstanceID",
                                           "NRV:TAVO ChannelSettingData:NV52C4213A07719:0090FA5C2E110000");
  EXPECT_EQ(text(last, "ChannelType"), "2");
  EXPECT_EQ(text(last, "ConfiguredMgmtType"), "1");
}

}  // namespace
}  // namespace service_test
