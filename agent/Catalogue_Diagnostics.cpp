/*
 * Builds the diagnostics model for NIC adapters. It makes one software identity and one log shared
 * by every test, then for each row of the fixed test table a test service with its help service,
 * setting data, capabilities and job setting data. Each test is then offered to the Ethernet and
 * FC ports that support it, tied to the diagnostics profile and hosted by the host. The cable
 * test, the table's last row, is built only when at least one Ethernet port supports it. Setting
 * data already in the map is reused, so a client's settings outlive a rebuild.
 */
#include "agent/Catalogue_Diagnostics.h"

#include "access/NRV_MethodWrapper.h"
#include "agent/Association_Builder.h"
#include "agent/Catalogue_Features.h"
#include "agent/Catalogue_Phy.h"
#include "agent/Catalogue_Profiles.h"
#include "agent/Catalogue_Services.h"
#include "agent/ProviderAgent.h"
#include "data/NRV_Data.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

// Order matters: the cable test has to stay last, because kWithoutCableTest drops exactly the
// final row, and indexes into this table match the tests array below.
constexpr Diagnostic_Test_Row kTests[] = {
    {"NRVTAVO: NIC LED(Beacon)Test", Diagnostic_Routine::kBeacon, 0},
    {"NRVTAVO: NIC MAC LoopBackTest", Diagnostic_Routine::kLoopback, 3},
    {"NRVTAVO: NIC PHY LoopBackTest", Diagnostic_Routine::kLoopback, 4},
    {"NRVTAVO: External LoopBackTest", Diagnostic_Routine::kLoopback, 0},
    {"NRVTAVO: NIC DMA LoopBackTest", Diagnostic_Routine::kLoopback, 2},
    {"NRVTAVO: FCOE EchoTest", Diagnostic_Routine::kEcho, 0},
    {"NRVTAVO: PHY TDRTest", Diagnostic_Routine::kCableTest, 0},
};
// Six of the seven rows, so every test except the cable test.
constexpr size_t kWithoutCableTest = std::size(kTests) - 1;

constexpr const char* kNotApplicable = "N/A";
constexpr const char* kDefaultPattern = "1a2b3c4d";
constexpr const char* kDefaultCycles = "10";

// The one software identity and the one log every test shares.
struct Shared_Diagnostics {
  Instance* identity = nullptr;
  Instance* log = nullptr;
};

// A test or a help service, named `name`.
template <class S>
S* make_diagnostic_service(const Catalogue_Build& build, const char* class_name, const std::string& name) {
  S* service = make_hosted<S>(build, class_name);
  service->Name.set(name);
  service->ElementName.set(name);
  return service;
}

// Starts every pattern field as "N/A" and lets the routine override them. A loopback or echo row
// gets pattern "1a2b3c4d" and cycles {"10"}. InstanceID is the test name, which is the key
// kept_or_new_setting looks up.
NRVTAVO_DiagnosticSettingData* make_setting(const Diagnostic_Test_Row& test) {
  auto* s = NRVTAVO_DiagnosticSettingData::create(true);
  s->InstanceID.set(test.name);
  s->ElementName.set("NRVTAVO_DiagnosticSettingData for card");
  s->HaltOnError.set(false);
  s->LoopPattern.set(kNotApplicable);
  s->LoopControlParameter.set({kNotApplicable});
  s->TargetDevice.set(kNotApplicable);
  switch (test.routine) {
    case Diagnostic_Routine::kBeacon:
      s->BeaconSetState.set(2);
      break;
    case Diagnostic_Routine::kLoopback:
      s->Description.set(
          "Loopback test connects the MAC/PHY transmit output to the receive input. The test sends the pattern "
          "the number of times LoopControlParameter gives and compares what comes back.");
      s->LoopPattern.set(kDefaultPattern);
      s->LoopControlParameter.set({kDefaultCycles});
      break;
    case Diagnostic_Routine::kEcho:
      s->Description.set("NRV: TAVO FCOE Echo test Setting");
      s->LoopPattern.set(kDefaultPattern);
      s->LoopControlParameter.set({kDefaultCycles});
      break;
    case Diagnostic_Routine::kCableTest:
      s->Description.set("NRV: TAVO PHYTDR test Setting");
      break;
  }
  return s;
}

// The test's settings as a client left them (they outlive rebuilds), else
// new defaults; null when refused.
Instance* kept_or_new_setting(ProviderAgent& agent, const Diagnostic_Test_Row& row) NRV_REQUIRES_DATA_LOCK {
  NRVTAVO_DiagnosticSettingData* made = make_setting(row);
  // The fresh instance only supplies the key. When a setting with that key exists, the fresh one
  // is destroyed and the kept one, with any values a client changed, is returned.
  if (Instance* kept = agent.m_NRVTAVO_DiagnosticSettingData_map.lookup(made)) {
    destroy(made);
    return kept;
  }
  Instance* setting = insert_instance(agent, made, "Insert NIC NRVTAVO_DiagnosticSettingData_map failed");
  if (setting != nullptr) NRV_LOG(NRV_DBG, "NRVTAVO_DiagnosticSettingData instance(NIC) is created");
  return setting;
}

NRVTAVO_DiagnosticIdentity* make_identity(HBA_UINT32 diag_version) {
  auto* id = NRVTAVO_DiagnosticIdentity::create(true);
  id->InstanceID.set("NRV:TAVO Diagnostics");
  id->Name.set("NRV TAVO: Diagnostics");
  id->ElementName.set("NRV TAVO: Diagnostics");
  id->Manufacturer.set("Norvane");
  // Prints "1.<diag_version>.1": a library version of 7 gives "1.7.1", and a failed query leaves
  // 0, which gives "1.0.1".
  id->VersionString.set(format_text("%d.%d.%d", 1, static_cast<int>(diag_version), 1));
  id->ClassificationDescriptions.set({"NRV TAVO Diagnostics"});
  id->IdentityInfoType.set({"NORVANE:DIAGNOSTICS_NAME"});
  return id;
}

NRVTAVO_DiagnosticsLog* make_log() {
  auto* log = NRVTAVO_DiagnosticsLog::create(true);
  log->InstanceID.set(kDiagnosticsLogId);
  log->ElementName.set("NRVTAVO_DiagnosticsLog");
  log->Description.set("NRVTAVO_DiagnosticsLog represents the logs for CDM tests");
  return log;
}

// One test with its help service, setting data, capabilities, job setting
// data, and their links to the shared identity and log.  Null when the test
// itself was refused.
Instance* make_test(Catalogue_Build& build, const Diagnostic_Test_Row& row, const Shared_Diagnostics& shared)
    NRV_REQUIRES_DATA_LOCK {
  ProviderAgent& agent = build.agent;
  // The row name becomes the test's Name and, through label, the tag of every association made for
  // it.
  auto* made = make_diagnostic_service<NRVTAVO_DiagnosticTest>(build, "NRVTAVO_DiagnosticTest", row.name);
  made->Description.set("NRVTAVO_DiagnosticTest represents a CDM test for NIC personality");
  Instance* test = insert_instance(agent, made, "Insert NIC DiagnosticTest_map failed");
  // Only a refused test returns null; a failure in any of its companion parts is logged or
  // skipped, and the test is still returned.
  if (test == nullptr) return nullptr;
  NRV_LOG(NRV_DBG, "[%s]DiagnosticTest instance is created", row.name);
  const std::string label = row.name;
  Instance* help =
      insert_instance(agent, make_diagnostic_service<NRVTAVO_HelpService>(build, "NRVTAVO_HelpService", label + " Help"),
                      "Insert NIC NRVTAVO_HelpService_map failed");
  if (help != nullptr) {
    NRV_LOG(NRV_DBG, "NRVTAVO_HelpService NIC instance is created");
    associate<NRVTAVO_ServiceAvailableToElement>(build, label, help, test);
    associate<NRVTAVO_HostedService>(build, label, build.host, help);
  }
  // A missing identity is logged as critical, but the test is still built.
  if (shared.identity == nullptr)
    NRV_LOG(NRV_CRIT, "Diagnostic SoftwareIdentity not found");
  else
    associate<NRVTAVO_DiagElementSoftwareIdentity>(build, label, shared.identity, test);
  if (Instance* setting = kept_or_new_setting(agent, row)) {
    if (associate<NRVTAVO_ElementSettingData>(build, label, test, setting))
      NRV_LOG(NRV_DBG, "NRVTAVO_ElementSettingData instance (NIC) is created");
  }
  auto* caps = NRVTAVO_DiagnosticServiceCapabilities::create(true);
  // The "NRV:DiagnosticServiceCapabilities:" prefix sets the key apart; the job data below uses
  // the bare test name, as the setting data does, in a different class.
  caps->InstanceID.set("NRV:DiagnosticServiceCapabilities:" + label);
  caps->ElementName.set("NRVTAVO_DiagnosticServiceCapabilities");
  if (Instance* c = insert_instance(agent, caps, "Insert NIC DiagnosticServiceCapabilities_map failed")) {
    NRV_LOG(NRV_DBG, "NRVTAVO_DiagnosticServiceCapabilities instance (NIC) is created");
    if (associate<NRVTAVO_DiagElementCapabilities>(build, label, test, c))
      NRV_LOG(NRV_DBG, "NRVTAVO_DiagElementCapabilities instance (NIC) is created");
  }
  auto* job = NRVTAVO_JobSettingData::create(true);
  job->InstanceID.set(row.name);
  job->ElementName.set("NRVTAVO_JobSettingData");
  job->DeleteOnCompletion.set(false);
  if (insert_instance(agent, job, "Insert NIC NRVTAVO_JobSettingData_map failed"))
    NRV_LOG(NRV_DBG, "ptr_NRVTAVO_JobSettingData instance (NIC) is created");
  // The log is shared, so every test gets its own UseOfLog link to the same instance.
  if (shared.log != nullptr) {
    NRV_LOG(NRV_DBG, "NRVTAVO_DiagnosticsLog instance (NIC) is created");
    if (associate<NRVTAVO_UseOfLog>(build, label, shared.log, test)) NRV_LOG(NRV_DBG, "NRVTAVO_UseOfLog instance (NIC)is created");
  }
  return test;
}

// Whether the Ethernet port `device_id` offers the test: not the cable test
// without a copper PHY that offers it, not the beacon where the adapter has none.
bool offered_on_ethernet(const Diagnostic_Test_Row& row, const std::string& device_id) {
  // The cable test is offered only on ports where is_diag_test_supported returns 0.
  if (row.routine == Diagnostic_Routine::kCableTest) return is_diag_test_supported(device_id, kCableTest) == 0;
  // Loopback and echo tests are offered on every Ethernet port.
  if (row.routine != Diagnostic_Routine::kBeacon) return true;
  HBA_NAME handle{};
  HBA_UINT32 state = 0;
  // The beacon test needs an id that parses, a successful state read and a state other than 1; any
  // failure withholds the test from this port.
  return string2HBAName(&handle, device_id.c_str()) == 1 &&
         NRV_MethodWrapper::GetBeaconState(handle, state) == RM_STATUS_SUCCESS && state != 1;
}

// FC ports get only the loopback and echo tests, with no per-port check.
bool offered_on_fc(const Diagnostic_Test_Row& row) {
  return row.routine == Diagnostic_Routine::kLoopback || row.routine == Diagnostic_Routine::kEcho;
}

void offer(Catalogue_Build& build, const std::string& label, Instance* test, const Instance* port)
    NRV_REQUIRES_DATA_LOCK {
  // Links the test and the port both ways: the test is available to the port, and the port is
  // affected by the test.
  if (associate<NRVTAVO_AvailableDiagnosticService>(build, label, test, port))
    NRV_LOG(NRV_DBG, "NRVTAVO_AvailableDiagnosticService instance is created");
  if (associate<NRVTAVO_ServiceAffectsElement>(build, label, port, test))
    NRV_LOG(NRV_DBG, "NRVTAVO_ServiceAffectsElement instance is created");
}

std::string device_id_at(const Instance_Map& ethernet_ports, size_t p) {
  return static_cast<const NRVTAVO_EthernetPort*>(ethernet_ports[p])->DeviceID.value.c_str();
}

const bool kRegistered = (set_feature_builder(Feature::kDiagnostics, create_diagnostic_classes), true);

}  // namespace

// Covers all seven rows, including the cable test, whatever the ports support.
std::span<const Diagnostic_Test_Row> diagnostic_tests() { return kTests; }

// An exact match on the test name; null when no row matches.
const Diagnostic_Test_Row* diagnostic_test(const std::string& name) {
  for (const Diagnostic_Test_Row& row : kTests)
    if (name == row.name) return &row;
  return nullptr;
}

int create_diagnostic_classes(Catalogue_Build& build, const Function_View*) {
  ProviderAgent& agent = build.agent;
  // With no data or no NIC adapter nothing is built, and 1 is returned.
  if (!agent.m_pData || !agent.m_pData->hasNicAdapter()) {
    NRV_LOG(NRV_DBG, "NIC Adapter Not present !!!!, return !!!");
    return 1;
  }
  NRV_LOG(NRV_DBG, "ProviderAgent::createDiagnosticClasses");
  const Instance_Map& ethernet = agent.m_NRVTAVO_EthernetPort_map;
  const Instance_Map& fc = agent.m_NRVTAVO_FCPort_map;
  NRV_LOG(NRV_DBG, "Number of EthernetPort %d FCoE port %d", static_cast<int>(ethernet.size()),
          static_cast<int>(fc.size()));
  // Without Ethernet ports the result is 0 and nothing is built, not even the identity or the log.
  if (ethernet.empty()) return 0;
  size_t count = kWithoutCableTest;
  // The loop stops at the first port that supports the cable test. With three ports where only the
  // second supports it, count becomes 7 after two checks.
  for (size_t p = 0; p < ethernet.size() && count == kWithoutCableTest; ++p)
    if (is_diag_test_supported(device_id_at(ethernet, p), kCableTest) == 0) count = std::size(kTests);
  NRV_LOG(NRV_DBG, "Total no of Diagnostic tests available: %d", static_cast<int>(count));

  HBA_UINT32 diag_version = 0;
  HBA_NAME last{};
  // The version is read from the last Ethernet port; a failure is only logged, and the version
  // stays 0.
  if (string2HBAName(&last, device_id_at(ethernet, ethernet.size() - 1).c_str()) != 1 ||
      NRV_MethodWrapper::GetDiagVersion(last, diag_version) != RM_STATUS_SUCCESS)
    NRV_LOG(NRV_DBG, "Unable to Get the Diagnostic version from the underlying stack");
  Shared_Diagnostics shared;
  shared.identity = insert_instance(agent, make_identity(diag_version), "Insert Failed : NRVTAVO_DiagnosticIdentity_map");
  shared.log = insert_instance(agent, make_log(), "Insert NIC DiagnosticsLog_map failed");

  // Sized for every row, so the entries of tests not built and of refused tests stay null and are
  // skipped below.
  Instance* tests[std::size(kTests)] = {};
  for (size_t t = 0; t < count; ++t) tests[t] = make_test(build, kTests[t], shared);

  NRV_LOG(NRV_DBG, "Updating the CDM Register profile to CIMOM");
  Instance* profile = register_host_profile(build, Profile::kDiagnostics);
  // A profile link needs both the registration profile and a registered diagnostics profile;
  // without either, the tests are still offered and hosted.
  const bool registration = find_profile(agent, Profile::kProfileRegistration) != nullptr;
  if (!registration) NRV_LOG(NRV_DBG, "Missing Profile Registration Profile instance");
  for (size_t t = 0; t < count; ++t) {
    if (tests[t] == nullptr) continue;
    const std::string label = kTests[t].name;
    if (registration && profile != nullptr) associate<NRVTAVO_ServiceConformsToProfile>(build, label, profile, tests[t]);
    for (size_t p = 0; p < ethernet.size(); ++p)
      if (offered_on_ethernet(kTests[t], device_id_at(ethernet, p))) offer(build, label, tests[t], ethernet[p]);
    for (size_t p = 0; p < fc.size(); ++p)
      if (offered_on_fc(kTests[t])) offer(build, label, tests[t], fc[p]);
  }
  NRV_LOG(NRV_DBG, "Updating the CDM DiagHostService profile ");
  // The host links come after all port offers, and only for tests that were inserted.
  for (size_t t = 0; t < count; ++t)
    if (tests[t] && associate<NRVTAVO_DiagHostedService>(build, kTests[t].name, build.host, tests[t]))
      NRV_LOG(NRV_DBG, "NRVTAVO_DiagHostedService instance is created");
  NRV_LOG(NRV_DBG, "Updating the CDM HostService classes ");
  return 0;
}

}  // namespace cimple
