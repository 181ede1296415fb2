// Targets added, logged in, logged out and removed over and over while eight
// clients enumerate the SAN classes and the sessions, which every change
// rebuilds: no deadlock, every read answers, and no reader sees a SAN
// catalogue half built (the site's own targets and sessions always there).
#include <string>
#include <thread>
#include <vector>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

constexpr int kReaders = 8;
constexpr int kCycles = 50;  // four calls each
constexpr const char* kPort = "0090FA5C2E110000";
constexpr const char* kTarget = "iqn.2024-01.com.example:threads";
// The sample site's targets (one of them behind both ports) and open sessions.
constexpr size_t kSiteTargets = 4, kSiteSessions = 4;

class Iscsi_Threads : public Service_Test {};

TEST_F(Iscsi_Threads, ChangesMeetReadersWithoutATornSanCatalogue) {
  const PathData service = only("NRVTAVO_iSCSISettingService");
  Readers readers(kReaders, [&](Read_Faults& f) {
    const Result targets = host_->enumerateInstances(kNs, "NRVTAVO_iSCSITargetProtocolEndpoint");
    const Result sessions = host_->enumerateInstanceNames(kNs, "NRVTAVO_iSCSISession");
    const Result units = host_->enumerateInstanceNames(kNs, "NRVTAVO_StorageVolume");
    if (!targets.ok() || !sessions.ok() || !units.ok()) ++f.failed;
    size_t mine = 0;
    for (const HostInstance& t : targets.instances) mine += text(t, "Identifier") == kTarget;
    if (targets.instances.size() - mine != kSiteTargets || sessions.paths.size() < kSiteSessions) ++f.torn;
    for (const PathData& p : sessions.paths)
      if (!host_->references(p).ok()) ++f.failed;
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
  readers.stop_and_check();
}

}  // namespace
}  // namespace service_test
