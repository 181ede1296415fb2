// Port controllers modified over and over while eight clients enumerate
// them (each enumeration refreshes the link-down reasons in the map the
// writes change) and walk their PHYs, and while world-wide-name changes force
// rebuilds: no deadlock, every read answers within a bound, every controller
// is there with a whole speed setting, and the last change stays.
#include <thread>
#include <vector>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

constexpr int kReaders = 8;
constexpr int kChanges = 10;
constexpr size_t kControllers = 6;

class Phy_Settings_Threads : public Service_Test {
 protected:
  Result set_speed(const PathData& controller, uint64_t mode, const char* speed) {
    HostInstance changed;
    changed.path = controller;
    changed.properties = controller.keys;
    changed.properties.emplace_back("PortSpeedMode", u16(mode));
    changed.properties.emplace_back("ConfiguredPortSpeed", str(speed));
    changed.properties.emplace_back("DACCableLength", u32(3));
    return host_->modifyInstance(changed, std::vector<std::string>{"PortSpeedMode", "ConfiguredPortSpeed",
                                                                    "DACCableLength"});
  }
};

TEST_F(Phy_Settings_Threads, SpeedChangesMeetReadersAndRebuilds) {
  const PathData copper =
      instance_where("NRVTAVO_PortController", "DeviceID", "TAVO Port Controller:NV41T5120A03342:1").path;
  const PathData sfp =
      instance_where("NRVTAVO_PortController", "DeviceID", "TAVO Port Controller:NV52C4213A07719:1").path;
  const PathData service = only("NRVTAVO_FCWWNService");
  Readers readers(kReaders, [&](Read_Faults& f) {
    const Result controllers = host_->enumerateInstances(kNs, "NRVTAVO_PortController");
    if (!controllers.ok()) ++f.failed;
    if (controllers.instances.size() != kControllers) ++f.torn;
    for (const HostInstance& c : controllers.instances) {
      const Datum* mode = property(c, "PortSpeedMode");
      if (mode == nullptr || mode->isNull || mode->asInteger() < 1 || mode->asInteger() > 3 ||
          text(c, "ConfiguredPortSpeed").empty())
        ++f.torn;
    }
    if (!host_->enumerateInstances(kNs, "NRVTAVO_PHYPhysicalComponent").ok() || !host_->references(copper).ok())
      ++f.failed;
  });

  // World-wide-name changes rebuild the whole catalogue while the speeds change.
  std::thread rebuilds([&] {
    const NamedData change = {{"NewWWPN", str("10000090FA5C2EF0")}, {"NewWWNN", str("20000090FA5C2EF0")},
                              {"Type", u16(0)}};
    for (int i = 0; i < kChanges / 2; ++i) {
      NamedData args = change;
      args.emplace_back("Target", ref(instance_where("NRVTAVO_FCPort", "DeviceID", "10000090FA5C2E12").path));
      EXPECT_EQ(returned(call(service, "ChangeWWN", args)), 0);
      const PathData renamed = instance_where("NRVTAVO_FCPort", "DeviceID", "10000090FA5C2EF0").path;
      EXPECT_EQ(returned(call(service, "RestoreWWN", {{"Target", ref(renamed)}, {"Type", u16(0)}})), 0);
    }
  });

  for (int i = 0; i < kChanges; ++i) {
    const bool odd = i % 2 != 0;
    EXPECT_EQ(set_speed(copper, odd ? 1 : 2, odd ? "10G" : "1G").rc, CMPI_RC_OK);
    EXPECT_EQ(set_speed(sfp, odd ? 1 : 3, odd ? "10G" : "1G").rc, CMPI_RC_OK);
  }
  EXPECT_EQ(set_speed(sfp, 3, "1G").rc, CMPI_RC_OK);
  rebuilds.join();
  readers.stop_and_check();

  restart();
  const HostInstance last = instance_where("NRVTAVO_PortController", "DeviceID", "TAVO Port Controller:NV52C4213A07719:1");
  EXPECT_EQ(property(last, "PortSpeedMode")->asInteger(), 3);
  EXPECT_EQ(text(last, "ConfiguredPortSpeed"), "1G");
}

}  // namespace
}  // namespace service_test
