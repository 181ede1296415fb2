// Diagnostic runs while clients read: a run that polls the adapter for ten
// seconds holds no lock a reader needs (ports and cards answer as fast as
// when idle, give or take), and runs that record jobs and records while
// eight clients walk the ports, the jobs and the records and rebuilds are
// forced: no deadlock, every read answers, no half-recorded run.
#include <algorithm>
#include <chrono>
#include <thread>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kPhyLoop = "NRVTAVO: NIC PHY LoopBackTest";
constexpr const char* kBeacon = "NRVTAVO: NIC LED(Beacon)Test";
constexpr const char* kCopperPort = "0090FA71B4000000";

class Diagnostics_Threads : public Service_Test {
 protected:
  Result run(const char* test) {
    const PathData t = instance_where("NRVTAVO_DiagnosticTest", "Name", test).path;
    const PathData p = instance_where("NRVTAVO_EthernetPort", "DeviceID", kCopperPort).path;
    return call(t, "RunDiagnosticService", {{"ManagedElement", ref(p)}});
  }
  // One client's look at the ports and cards; how long it took.
  Clock::duration read_ports() {
    const auto start = Clock::now();
    EXPECT_TRUE(host_->enumerateInstances(kNs, "NRVTAVO_EthernetPort").ok());
    EXPECT_TRUE(host_->enumerateInstances(kNs, "NRVTAVO_Card").ok());
    return Clock::now() - start;
  }
};

TEST_F(Diagnostics_Threads, ARunningTestStallsNoReader) {
  use_site([](nlohmann::json& site) { site["cards"][1]["ports"][0]["diag"] = {{"running_polls", 10}}; });
  Clock::duration idle{};
  for (int i = 0; i < 5; ++i) idle = std::max(idle, read_ports());
  std::atomic<bool> done{false};
  std::thread runner([&] {
    EXPECT_EQ(returned(run(kPhyLoop)), 0);
    done = true;
  });
  Clock::duration busiest{};
  int reads = 0;
  for (; !done; ++reads) busiest = std::max(busiest, read_ports());
  runner.join();
  EXPECT_GT(reads, 10);
  EXPECT_LT(busiest, 2 * idle + std::chrono::seconds(2))
      << std::chrono::duration_cast<std::chrono::milliseconds>(idle).count() << " ms idle";
}

TEST_F(Diagnostics_Threads, RunsMeetReadersAndRebuilds) {
  Readers readers(8, [&](Read_Faults& f) {
    const Result jobs = host_->enumerateInstances(kNs, "NRVTAVO_ConcreteJob");
    const Result owners = host_->enumerateInstances(kNs, "NRVTAVO_OwningJobElement");
    const Result records = host_->enumerateInstances(kNs, "NRVTAVO_DiagnosticCompletionRecord");
    if (!jobs.ok() || !owners.ok() || !records.ok()) ++f.failed;
    if (!host_->enumerateInstances(kNs, "NRVTAVO_EthernetPort").ok()) ++f.failed;
  });
  std::thread rebuilds([&] {
    const PathData service = only("NRVTAVO_FCWWNService");
    const PathData fc = instance_where("NRVTAVO_FCPort", "DeviceID", "10000090FA5C2E12").path;
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(returned(call(service, "RestoreWWN", {{"Target", ref(fc)}, {"Type", u16(0)}})), 0);
  });
  for (int i = 0; i < 20; ++i) EXPECT_EQ(returned(run(i % 2 ? kBeacon : kPhyLoop)), 0);
  rebuilds.join();
  readers.stop_and_check();
  EXPECT_EQ(all("NRVTAVO_ConcreteJob").size(), 20u);
  EXPECT_EQ(all("NRVTAVO_OwningJobElement").size(), 20u);
  EXPECT_EQ(all("NRVTAVO_DiagnosticCompletionRecord").size(), 20u);
}

}  // namespace
}  // namespace service_test
