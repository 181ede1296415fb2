// The adapter diagnostics through the real module in the CIMOM stand-in: the
// tests each port is offered, RunDiagnosticService's return values with the
// job and records a run leaves (and the library calls a refusal must not
// make), the runs that end badly on the simulated adapter, and the caps on
// what a console that runs tests all day leaves in the catalogue.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "tests/providers/Service_Test_Support.h"

namespace service_test {
namespace {

// Each test name is also a lookup key: test_path matches it against NRVTAVO_DiagnosticTest's Name,
// set matches it against NRVTAVO_DiagnosticSettingData's InstanceID, and GetHelpReturnValues
// appends " Help" to find the help service, so all three catalogue entries must carry the same
// text.
constexpr const char* kBeacon = "NRVTAVO: NIC LED(Beacon)Test";
constexpr const char* kMacLoop = "NRVTAVO: NIC MAC LoopBackTest";
constexpr const char* kPhyLoop = "NRVTAVO: NIC PHY LoopBackTest";
constexpr const char* kExternalLoop = "NRVTAVO: External LoopBackTest";
constexpr const char* kEcho = "NRVTAVO: FCOE EchoTest";
constexpr const char* kCable = "NRVTAVO: PHY TDRTest";
// port() looks up NRVTAVO_FCPort only for kFcPort's id and NRVTAVO_EthernetPort for any other, so
// both the copper and the SFP NIC id resolve as Ethernet ports.
constexpr const char* kCopperPort = "0090FA71B4000000";  // 10GBASE-T card, port 0
constexpr const char* kSfpPort = "0090FA5C2E100000";     // SFP+ card, NIC port 0
constexpr const char* kFcPort = "10000090FA5C2E12";      // SFP+ card, FCoE port 0
// The job and the two record kinds every finished run is checked for; the counts of these classes
// are what the cap, ClearLog and rebuild checks below compare.
constexpr const char* kJob = "NRVTAVO_ConcreteJob";
constexpr const char* kServiceRecord = "NRVTAVO_DiagnosticServiceRecord";
constexpr const char* kCompletionRecord = "NRVTAVO_DiagnosticCompletionRecord";

class Diagnostics : public Service_Test {
 protected:
  // The base teardown runs first; then the poll limit set by RunsThatEndBadlyLeaveWhatTheyDid is
  // removed, because an environment variable lasts for the whole process and would otherwise bound
  // the runs of later tests.
  void TearDown() override {
    Service_Test::TearDown();
    unsetenv("NRV_DIAG_POLL_LIMIT");
  }
  PathData test_path(const char* name) { return instance_where("NRVTAVO_DiagnosticTest", "Name", name).path; }
  PathData port(const char* device_id) {
    // Turning the argument into a std::string compares characters, not pointers, so any char
    // pointer holding the FC id's text picks the FC class, not just the kFcPort constant itself.
    const bool fc = device_id == std::string(kFcPort);
    return instance_where(fc ? "NRVTAVO_FCPort" : "NRVTAVO_EthernetPort", "DeviceID", device_id).path;
  }
  // The port's reference goes in as the only argument, ManagedElement; the refusal cases build
  // their requests by hand to leave it out or to point it elsewhere.
  Result run(const char* test, const char* device_id) {
    return call(test_path(test), "RunDiagnosticService", {{"ManagedElement", ref(port(device_id))}});
  }
  // Reads the Job out-parameter, which must be a reference, and fetches that instance; a missing
  // or null reference, or a get that does not yield exactly one instance, records a failure and
  // yields an empty HostInstance instead of dereferencing a null path.
  HostInstance job_of(const Result& r) {
    const Datum* job = out(r, "Job");
    EXPECT_TRUE(job != nullptr && job->path() != nullptr);
    if (job == nullptr || job->path() == nullptr) return {};
    const Result got = host_->getInstance(*job->path());
    EXPECT_TRUE(got.ok() && got.instances.size() == 1) << got.errorText();
    return got.ok() && !got.instances.empty() ? got.instances.front() : HostInstance{};
  }
  // Changes the test's catalogue settings; the modify's status.
  Result set(const char* test, const std::string& property, Datum value) {
    // The request carries the setting's keys plus the one new property, and the property list
    // names only that property, so the modify asks to change nothing else.
    HostInstance changed;
    changed.path = instance_where("NRVTAVO_DiagnosticSettingData", "InstanceID", test).path;
    changed.properties = changed.path.keys;
    changed.properties.emplace_back(property, std::move(value));
    return host_->modifyInstance(changed, std::vector<std::string>{property});
  }
  // Rebuilds the catalogue in this agent: restoring an FC port's factory
  // names changes nothing but asks for a rebuild.
  void rebuild() {
    // Restoring with Type 0 on the FC port must return 0; any other value stops the calling test,
    // since what follows relies on the rebuild having happened.
    const Result r = call(only("NRVTAVO_FCWWNService"), "RestoreWWN", {{"Target", ref(port(kFcPort))}, {"Type", u16(0)}});
    ASSERT_EQ(returned(r), 0) << r.errorText();
  }
  // Both an absent Job out-parameter and one present but null count as no job, so a refused run
  // passes whichever of the two the provider returns.
  static bool no_job(const Result& r) {
    const Datum* job = out(r, "Job");
    return job == nullptr || job->isNull;
  }
  // Expects exactly one instance; with none it returns an empty HostInstance, and with more it
  // records the failure but still returns the first.
  HostInstance only_instance(const char* className) {
    const auto found = all(className);
    EXPECT_EQ(found.size(), 1u) << className;
    return found.empty() ? HostInstance{} : found.front();
  }
  // The text of every record of `className`, by InstanceID.
  std::map<std::string, HostInstance> records(const char* className) {
    // A std::map keyed by InstanceID iterates in string order of the IDs, which the begin and
    // rbegin lookups below depend on; emplace keeps the first of two records with the same ID.
    std::map<std::string, HostInstance> out;
    for (HostInstance& i : all(className)) out.emplace(text(i, "InstanceID"), i);
    return out;
  }
};

// How many tests each port is offered, and what each test comes with.
TEST_F(Diagnostics, EveryPortIsOfferedTheTestsItCanRun) {
  // Counts offers per port: each NRVTAVO_AvailableDiagnosticService is credited to the DeviceID
  // key of the port its UserOfService reference names.
  std::map<std::string, int> offered;
  for (const HostInstance& a : all("NRVTAVO_AvailableDiagnosticService")) {
    const Datum* user = property(a, "UserOfService");
    ASSERT_TRUE(user != nullptr && user->path() != nullptr);
    ++offered[findNamed(user->path()->keys, "DeviceID")->text];
  }
  // The copper port is offered all 7 tests, matching the 7 NRVTAVO_DiagnosticTest instances below;
  // the SFP NIC port gets one fewer and the FC port two fewer.
  EXPECT_EQ(offered[kCopperPort], 7);
  EXPECT_EQ(offered[kSfpPort], 6);
  EXPECT_EQ(offered[kFcPort], 5);
  // The sum runs over every port in the map, so with the three ports above it is at least 7 + 6 +
  // 5 = 18; it is the expected count of NRVTAVO_ServiceAffectsElement, one instance per offer.
  size_t offers = 0;
  for (const auto& [id, count] : offered) offers += static_cast<size_t>(count);
  // Classes expected at 7 follow the number of tests, the log and the identity are expected once
  // each, and only ServiceAffectsElement follows the offers counted above.
  const std::pair<const char*, size_t> counts[] = {
      {"NRVTAVO_DiagnosticTest", 7},         {"NRVTAVO_HelpService", 7},
      {"NRVTAVO_DiagnosticSettingData", 7},  {"NRVTAVO_JobSettingData", 7},
      {"NRVTAVO_DiagnosticServiceCapabilities", 7},
      {"NRVTAVO_DiagnosticsLog", 1},         {"NRVTAVO_DiagnosticIdentity", 1},
      {"NRVTAVO_ElementSettingData", 7},     {"NRVTAVO_DiagElementCapabilities", 7},
      {"NRVTAVO_UseOfLog", 7},               {"NRVTAVO_DiagElementSoftwareIdentity", 7},
      {"NRVTAVO_ServiceAvailableToElement", 7}, {"NRVTAVO_DiagHostedService", 7},
      {"NRVTAVO_HostedService", 7},          {"NRVTAVO_ServiceConformsToProfile", 7},
      {"NRVTAVO_ServiceAffectsElement", offers}};
  for (const auto& [className, count] : counts) EXPECT_EQ(all(className).size(), count) << className;
  // Without a beacon the port is not offered the beacon test; without a
  // copper PHY anywhere there is no cable test.
  use_site([](nlohmann::json& site) {
    // The edit drops the entry 428 from card 1's feature list and turns off the beacon flag of
    // card 0's port 0; the two expectations below follow the comment above.
    auto& features = site["cards"][1]["features"];
    features.erase(std::find(features.begin(), features.end(), 428));
    site["cards"][0]["ports"][0]["beacon_available"] = false;
  });
  // One test fewer than the 7 before, and the SFP NIC port's offers drop from 6 to 5; each bool
  // comparison adds 1 for an offer whose port has the SFP id.
  EXPECT_EQ(all("NRVTAVO_DiagnosticTest").size(), 6u);
  int sfp = 0;
  for (const HostInstance& a : all("NRVTAVO_AvailableDiagnosticService"))
    sfp += findNamed(property(a, "UserOfService")->path()->keys, "DeviceID")->text == kSfpPort;
  EXPECT_EQ(sfp, 5);
}

TEST_F(Diagnostics, BeaconRunSwitchesTheLightAndLeavesAJobAndTwoRecords) {
  // The first beacon run uses the default settings; afterwards card 1 port 0's beacon entry in the
  // simulated adapter reads "3" and the copper port's LocationIndicator reads "2".
  const Result on = run(kBeacon, kCopperPort);
  ASSERT_EQ(returned(on), 0) << on.errorText();
  const HostInstance job = job_of(on);
  EXPECT_EQ(text(job, "JobState"), "7");
  EXPECT_EQ(text(job, "PercentComplete"), "100");
  EXPECT_EQ(text(job, "Name"), kBeacon);
  EXPECT_EQ(sim().at("/cards/1/ports/0/beacon"), "3");
  EXPECT_EQ(text(instance_where("NRVTAVO_EthernetPort", "DeviceID", kCopperPort), "LocationIndicator"), "2");
  // Off again: the second run's records are kept beside the first's.
  ASSERT_EQ(set(kBeacon, "BeaconSetState", u16(3)).rc, CMPI_RC_OK);
  ASSERT_EQ(returned(run(kBeacon, kCopperPort)), 0);
  EXPECT_EQ(sim().at("/cards/1/ports/0/beacon"), "2");
  // Two runs give two jobs, two records of each kind, one OwningJobElement and one
  // AffectedJobElement per job, and 2 runs × 2 records = 4 each of LogManagesRecord and
  // RecordAppliesToElement.
  const auto completions = records(kCompletionRecord);
  ASSERT_EQ(completions.size(), 2u);
  ASSERT_EQ(records(kServiceRecord).size(), 2u);
  EXPECT_EQ(all(kJob).size(), 2u);
  EXPECT_EQ(all("NRVTAVO_OwningJobElement").size(), 2u);
  EXPECT_EQ(all("NRVTAVO_AffectedJobElement").size(), 2u);
  EXPECT_EQ(all("NRVTAVO_LogManagesRecord").size(), 4u);
  EXPECT_EQ(all("NRVTAVO_RecordAppliesToElement").size(), 4u);
  // rbegin takes the completion record whose InstanceID sorts last; the check relies on the second
  // run's ID sorting after the first's.
  EXPECT_EQ(text(completions.rbegin()->second, "RecordData"), "Beacon State successfully set to OFF");
  EXPECT_EQ(text(completions.rbegin()->second, "CompletionState"), "2");
  // A rebuild keeps the jobs, the records and the changed setting, and reads the beacon anew.
  rebuild();
  // The rebuild reads the beacon from the adapter again, so LocationIndicator now shows "3" where
  // it showed "2" after the first run.
  EXPECT_EQ(text(instance_where("NRVTAVO_EthernetPort", "DeviceID", kCopperPort), "LocationIndicator"), "3");
  EXPECT_EQ(all(kJob).size(), 2u);
  EXPECT_EQ(records(kServiceRecord).size(), 2u);
  EXPECT_EQ(all("NRVTAVO_OwningJobElement").size(), 2u);
  EXPECT_EQ(text(instance_where("NRVTAVO_DiagnosticSettingData", "InstanceID", kBeacon), "BeaconSetState"), "3");
  // ClearLog takes the records and their links, not the jobs.
  const Result cleared = call(only("NRVTAVO_DiagnosticsLog"), "ClearLog", {});
  EXPECT_EQ(returned(cleared), 0) << cleared.errorText();
  EXPECT_EQ(records(kServiceRecord).size() + records(kCompletionRecord).size(), 0u);
  EXPECT_EQ(all("NRVTAVO_LogManagesRecord").size() + all("NRVTAVO_RecordAppliesToElement").size(), 0u);
  EXPECT_EQ(all(kJob).size(), 2u);
}

TEST_F(Diagnostics, RunDiagnosticServiceReturnValues) {
  // Each request is a lambda so it runs inside the loop, after the call count is taken; start_call
  // names the simulated library entry whose count a refused request must leave as it was.
  struct Case {
    const char* what;
    std::function<Result()> request;
    int64_t expected;
    const char* start_call;  // the library call a refusal must not make
  };
  const PathData beacon = test_path(kBeacon);
  // Copy of the copper port's path with its DeviceID replaced, so the reference is well formed but
  // names no port in the catalogue.
  PathData stranger = port(kCopperPort);
  setNamed(stranger.keys, "DeviceID", str("0090FA71B40F0000"));
  PathData not_a_test = test_path(kBeacon);
  setNamed(not_a_test.keys, "Name", str("DumpDiagnostic"));  // not offered: no test to run
  // The row order matters: the echo refusal runs with the default TargetDevice, and only the last
  // row changes it before its own run; the external loopback row expects 40001 and also watches
  // that DiagLoopBackTestV3 is not called.
  const Case cases[] = {
      {"a path that is no test", [&] { return call(not_a_test, "RunDiagnosticService", {{"ManagedElement", ref(port(kCopperPort))}}); }, 5, "DiagBeacon"},
      {"no element", [&] { return call(beacon, "RunDiagnosticService", {}); }, 5, "DiagBeacon"},
      {"an element the catalogue lacks", [&] { return call(beacon, "RunDiagnosticService", {{"ManagedElement", ref(stranger)}}); }, 5, "DiagBeacon"},
      {"a cable test without a copper PHY", [&] { return run(kCable, kSfpPort); }, 5, "DiagRunTDR"},
      {"an echo target that is no port name", [&] { return run(kEcho, kFcPort); }, 5, "DiagEchoTestV2"},
      {"a MAC loopback", [&] { return run(kMacLoop, kSfpPort); }, 0, nullptr},
      {"a cable test", [&] { return run(kCable, kCopperPort); }, 0, nullptr},
      {"an external loopback without a plug", [&] { return run(kExternalLoop, kFcPort); }, 40001, "DiagLoopBackTestV3"},
      {"an echo to a target of the fabric", [&] {
         // Changing the setting inside the lambda puts it after the earlier echo row, whose
         // refusal depends on the target not having been set yet.
         EXPECT_EQ(set(kEcho, "TargetDevice", str("500601603EA01234")).rc, CMPI_RC_OK);
         return run(kEcho, kFcPort); }, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The count is taken before the request; rows with no call to watch use 0 and skip the
    // comparison.
    const unsigned long long before = c.start_call ? sim().calls(c.start_call) : 0;
    const Result r = c.request();
    EXPECT_EQ(returned(r), c.expected) << r.errorText();
    if (c.start_call) {
      EXPECT_EQ(sim().calls(c.start_call), before) << c.start_call;
    }
    // Only rows expected to return 0 have their job fetched; the 40001 row is not checked for a
    // job.
    if (c.expected == 0) {
      EXPECT_EQ(text(job_of(r), "JobState"), "7");
    }
  }
  // Searches every service record the rows left for the cable test's line on pair D, which only
  // the copper cable run can produce.
  const auto services = records(kServiceRecord);
  bool pairs = false;
  for (const auto& [id, r] : services) pairs = pairs || text(r, "RecordData").find("Pair D: OK. Cable Length Estimation: 1265 cm.") != std::string::npos;
  EXPECT_TRUE(pairs);
}

// Runs that end badly on the adapter, each on a site that makes it so.
TEST_F(Diagnostics, RunsThatEndBadlyLeaveWhatTheyDid) {
  // A bound of 3 polls: the slow run with 2 running polls must finish within it and return 0,
  // while a run that never ends must be cut off and cancelled.
  setenv("NRV_DIAG_POLL_LIMIT", "3", 1);
  struct Case {
    const char* what;
    std::function<void(nlohmann::json&)> edit;
    const char* test;
    const char* device_id;
    int64_t expected;
    const char* job_state;   // null: no job
    const char* cancels;     // cancels the adapter hears of
  };
  // Builds an edit that replaces card 1 port 0's diag plan; the plan is captured by value so the
  // edit can sit in the table and be applied again after the loop.
  auto copper_diag = [](nlohmann::json plan) { return [plan](nlohmann::json& s) { s["cards"][1]["ports"][0]["diag"] = plan; }; };
  // The expected cancel counts go 0, 1, 1, 0 and the rows without a job expect no jobs at all, so
  // the rows rely on each use_site starting the counts and the catalogue anew.
  const Case cases[] = {
      {"loop errors", copper_diag({{"result", 5}, {"error_cycles", 3}, {"transmit_errors", 7}, {"receive_errors", 2}}),
       kMacLoop, kCopperPort, 40001, "10", "0"},
      {"errors while running", copper_diag({{"running_polls", 2}, {"transmit_errors", 4}}), kMacLoop, kCopperPort,
       40001, "10", "1"},
      {"a run that never ends", copper_diag({{"end", "never"}}), kPhyLoop, kCopperPort, 40001, "10", "1"},
      {"a cancelled run", copper_diag({{"end", "cancelled"}}), kCable, kCopperPort, 40001, "10", "0"},
      {"a slow run within the bound", copper_diag({{"running_polls", 2}}), kPhyLoop, kCopperPort, 0, "7", "0"},
      {"a disabled port", [](nlohmann::json& s) { s["cards"][1]["ports"][0]["enabled"] = false; }, kMacLoop,
       kCopperPort, 40002, nullptr, "0"},
      {"old diagnostics", [](nlohmann::json& s) { s["cards"][1]["diag_version"] = 3; }, kMacLoop, kCopperPort, 40063,
       nullptr, "0"},
      {"no beacon", [](nlohmann::json& s) { s["cards"][0]["ports"][0]["beacon_available"] = false; }, kBeacon,
       kSfpPort, 40001, "10", "0"},
      {"an external loopback with a plug", [](nlohmann::json& s) { s["cards"][0]["ports"][0]["loopback_plug"] = true; },
       kExternalLoop, kFcPort, 0, "7", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets its own site before its run, so one row's plan cannot shape the next row's
    // result.
    use_site(c.edit);
    const Result r = run(c.test, c.device_id);
    EXPECT_EQ(returned(r), c.expected) << r.errorText();
    EXPECT_EQ(std::to_string(sim().calls("DiagCancelDiagnostic")), c.cancels);
    if (c.job_state == nullptr) {
      EXPECT_TRUE(no_job(r));
      EXPECT_EQ(all(kJob).size(), 0u);
    } else {
      EXPECT_EQ(text(job_of(r), "JobState"), c.job_state);
    }
  }
  // A run that outlived its bound says so in its job.
  use_site(cases[2].edit);
  EXPECT_NE(text(job_of(run(kPhyLoop, kCopperPort)), "ErrorDescription").find("was cancelled"), std::string::npos);
  // The first case's records, read on its own site again.
  use_site(cases[0].edit);
  run(kMacLoop, kCopperPort);
  const HostInstance service = records(kServiceRecord).begin()->second;
  // LoopsFailed 3 and the first ErrorCount 7 are the plan's error_cycles and transmit_errors, and
  // CompletionState "5" below equals the plan's result.
  EXPECT_EQ(text(service, "LoopsFailed"), "3");
  EXPECT_EQ(property(service, "ErrorCount")->array()->elements.at(0).asInteger(), 7);
  const HostInstance completion = records(kCompletionRecord).begin()->second;
  EXPECT_EQ(text(completion, "CompletionState"), "5");
  EXPECT_NE(text(completion, "RecordData").find("Transmit Error"), std::string::npos);
  EXPECT_NE(text(completion, "RecordData").find(" : Suggested Actions a) Try latest"), std::string::npos);
}

TEST_F(Diagnostics, SettingsModifyReturnValues) {
  struct Case {
    const char* test;
    const char* property;
    Datum value;
    CMPIrc expected;
  };
  auto cycles = [](const char* n) { return Datum::arrayOf(CMPI_string, {str(n)}); };
  // Refused: a loop count of 0, 4001 or 12345 and an empty array, a pattern with a non-hex letter
  // or of nine characters, BeaconSetState on a non-beacon test or 4 on the beacon, a 17-character
  // TargetDevice, HaltOnError on the cable test; 4000 and an eight-digit hex pattern are accepted.
  const Case cases[] = {
      {kMacLoop, "LoopControlParameter", cycles("0"), CMPI_RC_ERR_INVALID_PARAMETER},
      {kMacLoop, "LoopControlParameter", cycles("4001"), CMPI_RC_ERR_INVALID_PARAMETER},
      {kMacLoop, "LoopControlParameter", cycles("12345"), CMPI_RC_ERR_INVALID_PARAMETER},
      {kMacLoop, "LoopControlParameter", Datum::arrayOf(CMPI_string, {}), CMPI_RC_ERR_INVALID_PARAMETER},
      {kMacLoop, "LoopPattern", str("1a2b3c4g"), CMPI_RC_ERR_INVALID_PARAMETER},
      {kMacLoop, "LoopPattern", str("1a2b3c4d5"), CMPI_RC_ERR_INVALID_PARAMETER},
      {kMacLoop, "BeaconSetState", u16(2), CMPI_RC_ERR_INVALID_PARAMETER},
      {kBeacon, "BeaconSetState", u16(4), CMPI_RC_ERR_INVALID_PARAMETER},
      {kEcho, "TargetDevice", str("500601603EA012345"), CMPI_RC_ERR_INVALID_PARAMETER},
      {kCable, "HaltOnError", flag(true), CMPI_RC_ERR_INVALID_PARAMETER},
      {kMacLoop, "LoopControlParameter", cycles("4000"), CMPI_RC_OK},
      {kMacLoop, "LoopPattern", str("FFFF0000"), CMPI_RC_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.test) + " " + c.property);
    EXPECT_EQ(set(c.test, c.property, c.value).rc, c.expected);
  }
  // Copy of the MAC loopback setting's path with an InstanceID that no test has; any non-OK status
  // counts as refused.
  HostInstance unknown;
  unknown.path = instance_where("NRVTAVO_DiagnosticSettingData", "InstanceID", kMacLoop).path;
  setNamed(unknown.path.keys, "InstanceID", str("NRV FC HBA:Diagnostic Dump"));
  unknown.properties = unknown.path.keys;
  unknown.properties.emplace_back("RetentionCount", u32(3));
  EXPECT_NE(host_->modifyInstance(unknown, std::vector<std::string>{"RetentionCount"}).rc, CMPI_RC_OK);
  // The stored setting reads back the two accepted values.
  const HostInstance mac = instance_where("NRVTAVO_DiagnosticSettingData", "InstanceID", kMacLoop);
  EXPECT_EQ(property(mac, "LoopControlParameter")->array()->elements.at(0).text, "4000");
  EXPECT_EQ(text(mac, "LoopPattern"), "FFFF0000");
  // The run takes them.
  const Result r = run(kMacLoop, kSfpPort);
  EXPECT_EQ(returned(r), 0);
  EXPECT_EQ(text(job_of(r), "PercentComplete"), "100");
  EXPECT_EQ(text(records(kServiceRecord).begin()->second, "CompletedCycles"), "4000");
}

TEST_F(Diagnostics, AConsoleThatRunsAllDayLeavesAtMostTheCap) {
  // 1000 runs, each of which must return 0; the index is printed if one does not.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(returned(run(kBeacon, kCopperPort)), 0) << i;
  // The cap keeps 64 runs: one job and one owning link per run, one record of each kind, and two
  // RecordAppliesToElement links and two log records per run, so 128.
  EXPECT_EQ(all(kJob).size(), 64u);
  EXPECT_EQ(records(kServiceRecord).size(), 64u);
  EXPECT_EQ(records(kCompletionRecord).size(), 64u);
  EXPECT_EQ(all("NRVTAVO_OwningJobElement").size(), 64u);
  EXPECT_EQ(all("NRVTAVO_RecordAppliesToElement").size(), 128u);
  EXPECT_EQ(text(only_instance("NRVTAVO_DiagnosticsLog"), "CurrentNumberOfRecords"), "128");
  // The newest stay: the kept records are the last 64 runs.
  std::vector<long> numbers;
  // The number after the last ':' of each kept service record's InstanceID counts as its run's
  // number; 64 kept numbers spanning exactly 63 means they are the newest unbroken stretch.
  for (const auto& [id, r] : records(kServiceRecord)) numbers.push_back(std::stol(id.substr(id.rfind(':') + 1)));
  EXPECT_EQ(*std::max_element(numbers.begin(), numbers.end()) - *std::min_element(numbers.begin(), numbers.end()), 63);
}

TEST_F(Diagnostics, GetHelpReturnValues) {
  // A test's help service is named after the test plus " Help"; the beacon's returns 4, and a path
  // whose Name no service has returns 33068.
  const PathData help = instance_where("NRVTAVO_HelpService", "Name", std::string(kBeacon) + " Help").path;
  PathData other = help;
  setNamed(other.keys, "Name", str("Coffee Help"));
  const NamedData request{{"RequestedDocument", str("Beacon")}, {"Format", u16(1)}, {"RequestedDelivery", u16(1)}};
  EXPECT_EQ(returned(call(help, "GetHelp", request)), 4);
  EXPECT_EQ(returned(call(other, "GetHelp", request)), 33068);
}

}  // namespace
}  // namespace service_test
