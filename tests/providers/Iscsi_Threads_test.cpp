// Targets added, logged in, logged out and removed over and over while eight
// clients enumerate the SAN classes and the sessions, which every change
// rebuilds: no deadlock, every read answers, and no reader sees a SAN
// catalogue half built (the site's own targets and sessions always there).
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

constexpr int kReaders = 8;
constexpr int kCycles = 50;  // four calls each
constexpr auto kReadBound = std::chrono::seconds(30);
constexpr const char* kPort = "0090FA5C2E110000";
constexpr const char* kTarget = "iqn.2024-01.com.example:threads";
// The sample site's targets (one of them behind both ports) and open sessions.
constexpr size_t kSiteTargets = 4, kSiteSessions = 4;

class Iscsi_Threads : public Service_Test {};

TEST_F(Iscsi_Threads, ChangesMeetReadersWithoutATornSanCatalogue) {
  const PathData service = only("NRVTAVO_iSCSISettingService");
  std::atomic<bool> done{false};
  std::atomic<int> reads{0}, torn{0}, failed{0}, slow{0};

  std::vector<std::thread> readers;
  for (int i = 0; i < kReaders; ++i)
    readers.emplace_back([&] {
      for (bool first = true; first || !done; first = false) {
        const auto start = std::chrono::steady_clock::now();
        const Result targets = host_->enumerateInstances(kNs, "NRVTAVO_iSCSITargetProtocolEndpoint");
        const Result sessions = host_->enumerateInstanceNames(kNs, "NRVTAVO_iSCSISession");
        const Result units = host_->enumerateInstanceNames(kNs, "NRVTAVO_StorageVolume");
        if (!targets.ok() || !sessions.ok() || !units.ok()) ++failed;
        size_t mine = 0;
        for (const HostInstance& t : targets.instances) mine += text(t, "Identifier") == kTarget;
        if (targets.instances.size() - mine != kSiteTargets || sessions.paths.size() < kSiteSessions) ++torn;
        for (const PathData& p : sessions.paths)
          if (!host_->references(p).ok()) ++failed;
        if (std::chrono::steady_clock::now() - start > kReadBound) ++slow;
        ++reads;
      }
    });

  const NamedData target = {{"InitPortMACAddress", str(kPort)}, {"TargetName", str(kTarget)}};
  NamedData add = target;
  for (const auto& [name, value] : NamedData{{"TargetIPAddress", str("10.20.40.200")}, {"TargetTCPPort", u16(3260)}})
    add.emplace_back(name, value);
  NamedData login = add;
  add.emplace_back("Login", flag(false));
  for (int i = 0; i < kCycles; ++i) {
    EXPECT_EQ(returned(call(service, "AddTarget", add)), 0);
    EXPECT_EQ(returned(call(service, "TargetLogin", login)), 0);
    const std::string id = sim().at("/cards/0/functions/2/iscsi_targets/3/sessions/0/id");
    NamedData logout = target;
    logout.emplace_back("SessionID", u32(id.empty() ? 0 : std::stoul(id)));
    EXPECT_EQ(returned(call(service, "TargetLogout", logout)), 0);
    EXPECT_EQ(returned(call(service, "RemoveTarget", target)), 0);
  }
  done = true;
  for (std::thread& t : readers) t.join();
  EXPECT_GE(reads.load(), kReaders);
  EXPECT_EQ(slow.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(failed.load(), 0);
}

}  // namespace
}  // namespace service_test
