// Slow operations on a port while clients read: a diagnostic run polled
// for seconds, a flash and a dump the adapter takes seconds over hold no
// lock a reader needs (the ports, and the operation's own provider, answer
// as fast as when idle, give or take),
// and they keep their port: another operation aimed at it meanwhile is
// refused without reaching the adapter.  Then runs that record jobs and records while eight clients
// walk the ports, the jobs and the records and rebuilds are forced: no
// deadlock, every read answers, no half-recorded run.
#include <algorithm>
#include <chrono>
#include <thread>

#include "sim/FirmwareImage.h"
#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kPhyLoop = "NRVTAVO: NIC PHY LoopBackTest";
constexpr const char* kBeacon = "NRVTAVO: NIC LED(Beacon)Test";
constexpr const char* kCopperPort = "0090FA71B4000000";
constexpr int kSlowSeconds = 6;

class Port_Operations_Threads : public Service_Test {
 public:  // the operations' table starts them
  PathData copper() { return instance_where("NRVTAVO_EthernetPort", "DeviceID", kCopperPort).path; }
  Result run(const char* test) {
    const PathData t = instance_where("NRVTAVO_DiagnosticTest", "Name", test).path;
    return call(t, "RunDiagnosticService", {{"ManagedElement", ref(copper())}});
  }
  Result flash() {
    const auto image = nrvsim::firmware::encode("TV-4104T", "10.9.0.1", std::string(3000, 'f'));
    std::vector<Datum> bytes;
    for (unsigned char b : image) bytes.push_back(Datum::unsignedInt(CMPI_uint8, b));
    return call(only("NRVTAVO_SoftwareInstallationService"), "InstallFromByteStream",
                {{"Target", ref(copper())}, {"Image", Datum::arrayOf(CMPI_uint8, std::move(bytes))},
                 {"InstallOptions", Datum::arrayOf(CMPI_uint16, {u16(32768)})},
                 {"InstallOptionsValues", Datum::arrayOf(CMPI_string, {str("fw.img")})}});
  }
  Result dump() {
    return call(only("NRVTAVO_DumpService"), "GenerateExtFATDump", {{"Target", ref(copper())}, {"SSMode", str("ram")}});
  }
  // One client's look at the ports, the cards and the class whose provider
  // runs the operation; how long it took.
  Clock::duration read(const char* operations_class) {
    const auto start = Clock::now();
    EXPECT_TRUE(host_->enumerateInstances(kNs, "NRVTAVO_EthernetPort").ok());
    EXPECT_TRUE(host_->enumerateInstances(kNs, "NRVTAVO_Card").ok());
    EXPECT_TRUE(host_->enumerateInstances(kNs, operations_class).ok());
    return Clock::now() - start;
  }
};

// A slow operation: the change of site that makes the adapter take seconds
// over it, the call that starts it, the adapter function it reaches, and its
// answer when its port is busy; the class the call is made on.
struct Slow_Operation {
  const char* what;
  const char* on_class;
  std::function<void(nlohmann::json&)> slow;
  std::function<Result(Port_Operations_Threads&)> start;
  const char* library_call;
  int64_t busy;
};

void delay(nlohmann::json& site, const char* function) {
  site["faults"].push_back({{"function", function}, {"delay_ms", kSlowSeconds * 1000}});
}

TEST_F(Port_Operations_Threads, ASlowOperationStallsNoReaderAndKeepsItsPort) {
  const Slow_Operation operations[] = {
      {"a diagnostic run", "NRVTAVO_DiagnosticTest", [](nlohmann::json& s) { s["cards"][1]["ports"][0]["diag"] = {{"running_polls", kSlowSeconds}}; },
       [](Port_Operations_Threads& t) { return t.run(kPhyLoop); }, "LRM_DiagGetResults", 40060},
      {"a flash", "NRVTAVO_SoftwareInstallationService", [](nlohmann::json& s) { delay(s, "LRM_DownloadFirmware"); },
       [](Port_Operations_Threads& t) { return t.flash(); }, "LRM_DownloadFirmware", 40001},
      {"a dump", "NRVTAVO_DumpService", [](nlohmann::json& s) { delay(s, "LRM_GenerateEfdDump"); },
       [](Port_Operations_Threads& t) { return t.dump(); }, "LRM_GenerateEfdDump", 40001},
  };
  const size_t count = std::size(operations);
  for (size_t i = 0; i < count; ++i) {
    const Slow_Operation& op = operations[i];
    const Slow_Operation& other = operations[(i + 1) % count];
    SCOPED_TRACE(op.what);
    use_site(op.slow);
    Clock::duration idle{};
    for (int n = 0; n < 5; ++n) idle = std::max(idle, read(op.on_class));
    const auto reached = sim().calls(op.library_call);
    std::atomic<bool> done{false};
    std::thread runner([&] {
      EXPECT_EQ(returned(op.start(*this)), 0);
      done = true;
    });
    while (sim().calls(op.library_call) == reached) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto others = sim().calls(other.library_call);
    EXPECT_EQ(returned(other.start(*this)), other.busy) << other.what << " while the port is busy";
    EXPECT_EQ(sim().calls(other.library_call), others);
    Clock::duration busiest{};
    int reads = 0;
    for (; !done; ++reads) busiest = std::max(busiest, read(op.on_class));
    runner.join();
    EXPECT_GT(reads, 5);
    EXPECT_LT(busiest, 2 * idle + std::chrono::seconds(2))
        << std::chrono::duration_cast<std::chrono::milliseconds>(idle).count() << " ms idle";
  }
}

TEST_F(Port_Operations_Threads, DiagnosticRunsMeetReadersAndRebuilds) {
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
