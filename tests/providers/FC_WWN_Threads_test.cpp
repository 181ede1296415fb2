// World-wide names changed and restored over and over while eight clients
// walk the FC ports and their associations: no deadlock, every read answers,
// and no reader ever sees a catalogue half built (both FC ports, each under
// one of its names).
#include <set>
#include <thread>
#include <vector>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

constexpr int kReaders = 8;
constexpr int kChanges = 12;

class FC_WWN_Threads : public Service_Test {};

TEST_F(FC_WWN_Threads, ChangesMeetReadersWithoutATornCatalogue) {
  const PathData service = only("NRVTAVO_FCWWNService");
  const std::set<std::string> names = {"10000090FA5C2E12", "10000090FA5C2EF0", "10000090FA5C2E16"};
  Readers readers(kReaders, [&](Read_Faults& f) {
    const Result ports = host_->enumerateInstances(kNs, "NRVTAVO_FCPort");
    if (!ports.ok()) ++f.failed;
    if (ports.instances.size() != 2) ++f.torn;
    for (const HostInstance& port : ports.instances) {
      if (names.count(text(port, "DeviceID")) == 0) ++f.torn;
      AssocFilter controller;
      controller.assocClass = "NRVTAVO_FCControlledBy";
      const Result up = host_->associatorNames(port.path, controller);
      if (!up.ok() || !host_->references(port.path).ok()) ++f.failed;
    }
  });

  NamedData change = {{"NewWWPN", str("10000090FA5C2EF0")}, {"NewWWNN", str("20000090FA5C2EF0")}, {"Type", u16(0)}};
  for (int i = 0; i < kChanges; ++i) {
    const PathData port = instance_where("NRVTAVO_FCPort", "DeviceID", "10000090FA5C2E12").path;
    change.emplace_back("Target", ref(port));
    EXPECT_EQ(returned(call(service, "ChangeWWN", change)), 0);
    change.pop_back();
    const PathData renamed = instance_where("NRVTAVO_FCPort", "DeviceID", "10000090FA5C2EF0").path;
    EXPECT_EQ(returned(call(service, "RestoreWWN", {{"Target", ref(renamed)}, {"Type", u16(0)}})), 0);
  }
  readers.stop_and_check();
}

}  // namespace
}  // namespace service_test
