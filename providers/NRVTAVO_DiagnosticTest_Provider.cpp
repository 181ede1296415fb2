/*
 * Runs a catalogue diagnostic test on a port through serve_port_operation in three stages. First,
 * prepare runs under the service lock: it resolves the test, the Ethernet or FC port, the library
 * port name and the test's setting and job entries, and copies them into Diagnostic_Inputs.
 * Second, run_diagnostic gets only those copied inputs and the configured poll bound. Third, under
 * the lock again, the port is looked up anew, any location indicator the run reported is stored,
 * and the job and records are written.
 */
#include "providers/NRVTAVO_DiagnosticTest_Provider.h"

#include <optional>

#include "access/NRV_Catalogue.h"
#include "agent/Catalogue_Phy.h"
#include "providers/Diagnostic_Routines.h"
#include "providers/Port_Operation_Method.h"
#include "providers/Service_Method.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

using Provider = NRVTAVO_DiagnosticTest_Provider;
using Call = NRVTAVO_DiagnosticTest_RunDiagnosticService_method;

// Base of a failed run's return value; the routine's status is added to it.
constexpr const char* kProvider = "NRVTAVO_DiagnosticTest_Provider";
constexpr uint32 kRunFailed = 40000;
constexpr uint32 kPortFailure = 1;
constexpr uint32 kInvalidRequest = 5;

// The entry of C's map whose InstanceID is `id`, or null.
template <class C>
const C* by_instance_id(const Service_Lock& lock, const char* id) {
  // Linear search by InstanceID. Both the setting and the job entry use the test's name as this
  // key.
  return findIn<C>(lock.map<C>(), [&](const C& entry) { return textOf(entry.InstanceID) == id; });
}

// The catalogue port the call names: an Ethernet port, else an FC port.
Instance* element_of(const Service_Lock& lock, const Instance* element, bool& fcoe) {
  // The Ethernet map is tried first. fcoe is left true whenever that lookup fails, even if no FC
  // port matches either, so the flag means something only with a non-null result.
  fcoe = false;
  if (auto* port = lock.find<NRVTAVO_EthernetPort>(element)) return port;
  fcoe = true;
  return lock.find<NRVTAVO_FCPort>(element);
}

// The cast follows the flag set by element_of, so the port and the flag must come from the same
// lookup.
const String& device_id(const Instance* port, bool fcoe) {
  return fcoe ? static_cast<const NRVTAVO_FCPort*>(port)->DeviceID.value
              : static_cast<const NRVTAVO_EthernetPort*>(port)->DeviceID.value;
}

// Copies the settings a routine takes into `in`; false (after the refusal's
// message) when the library must not see them.
bool take_settings(const NRVTAVO_DiagnosticSettingData& s, Diagnostic_Inputs& in) {
  // A null HaltOnError counts as false and a null BeaconSetState as 0; these two are copied for
  // every routine.
  in.halt_on_error = !s.HaltOnError.null && s.HaltOnError.value;
  in.beacon_state = s.BeaconSetState.null ? 0 : s.BeaconSetState.value;
  const Diagnostic_Routine routine = in.test->routine;
  // Beacon and cable tests need no cycles or pattern, so their settings pass without further
  // checks.
  if (routine != Diagnostic_Routine::kLoopback && routine != Diagnostic_Routine::kEcho) return true;
  const bool has_cycles = !s.LoopControlParameter.null && s.LoopControlParameter.value.size() != 0;
  // An absent or empty LoopControlParameter is checked as an empty text; only the first element
  // gives the cycle count.
  const std::optional<uint32_t> cycles = loop_cycles(has_cycles ? s.LoopControlParameter.value[0].c_str() : "");
  if (!cycles) return false;
  in.cycles = *cycles;
  if (!hex_pattern(s.LoopPattern.null ? "" : s.LoopPattern.value.c_str(), 8, "Error: loop pattern exceeds 8 characters"))
    return false;
  in.pattern = s.LoopPattern.value.c_str();
  // Only the echo test needs a target, converted from TargetDevice to a library port name.
  if (routine == Diagnostic_Routine::kEcho && !port_identifier(s.TargetDevice, in.target)) {
    NRV_LOG(NRV_ERR, "Error: TargetDevice is not a port name of 16 hexadecimal digits");
    return false;
  }
  return true;
}

// Checks the request and copies what the routine needs; the return value
// of a refused request otherwise.
std::optional<uint32> prepare(const Service_Lock& lock, const Instance* self, Call& c, Diagnostic_Inputs& in) {
  NRV_LOG(NRV_DBG, "NRVTAVO_DiagnosticTest_Provider::RunDiagnosticService");
  // The checks run in this order and the first to fail decides the return value; every refusal
  // returns 5 except an unconvertible port name.
  const auto* test = lock.find<NRVTAVO_DiagnosticTest>(self);
  if (test == nullptr) {
    NRV_LOG(NRV_ERR, "Invalid instance of Run Diagnostic Service");
    return kInvalidRequest;
  }
  const std::string name = test->Name.value.c_str();
  in.test = diagnostic_test(name);
  if (in.test == nullptr) {
    NRV_LOG(NRV_ERR, "ERROR: Inavlid instance of NRVTAVO_DiagnosticTest");
    return kInvalidRequest;
  }
  if (c.ManagedElement == nullptr) {
    NRV_LOG(NRV_ERR, "ManagedElement has a null pointer");
    return kInvalidRequest;
  }
  const Instance* port = element_of(lock, c.ManagedElement, in.fcoe);
  if (port == nullptr) {
    NRV_LOG(NRV_ERR, "Could not find the passed managedelement in the map");
    NRV_LOG(NRV_ERR, "Invalid ManagedElement EthernetPort|FCPort");
    return kInvalidRequest;
  }
  NRV_LOG(NRV_DBG, in.fcoe ? "Found valid FCoE Port" : "Found valid EthernetPort");
  in.device_id = device_id(port, in.fcoe).c_str();
  // The only check that returns 1: the port's DeviceID does not convert to a library port name.
  if (!port_of_device(device_id(port, in.fcoe), kProvider, in.port)) return kPortFailure;
  const auto* setting = by_instance_id<NRVTAVO_DiagnosticSettingData>(lock, in.test->name);
  const auto* job = by_instance_id<NRVTAVO_JobSettingData>(lock, in.test->name);
  if (setting == nullptr || job == nullptr) {
    NRV_LOG(NRV_ERR, in.test->routine == Diagnostic_Routine::kEcho
                         ? "Unable to get the default Job/DiagnosticSettingData to continue"
                         : "Unable to get he default Job/DiagnosticSettingData to continue");
    return kInvalidRequest;
  }
  in.delete_on_completion = !job->DeleteOnCompletion.null && job->DeleteOnCompletion.value;
  // Only the cable test asks the library whether the port supports it; a non-zero answer refuses
  // the run.
  if (in.test->routine == Diagnostic_Routine::kCableTest && is_diag_test_supported(in.device_id, kCableTest) != 0) {
    NRV_LOG(NRV_ERR, "Invalid ManagedElement/Test not supported for this element");
    return kInvalidRequest;
  }
  if (!take_settings(*setting, in)) return kInvalidRequest;
  return std::nullopt;
}

template <class P>
void set_indicator(Instance* port, uint16 value) {
  static_cast<P*>(port)->LocationIndicator.set(value);
}

// Writes the run's job and records, and what the run changed of the port.
void record(const Service_Lock& lock, const Diagnostic_Outcome& outcome, Call& c) {
  bool fcoe = false;
  // The port is looked up again because this stage runs under a new lock. If the port is gone, the
  // indicator is skipped and a null port is passed on.
  Instance* port = element_of(lock, c.ManagedElement, fcoe);
  if (port != nullptr && outcome.location_indicator) {
    if (fcoe)
      set_indicator<NRVTAVO_FCPort>(port, *outcome.location_indicator);
    else
      set_indicator<NRVTAVO_EthernetPort>(port, *outcome.location_indicator);
  }
  Instance* job = record_diagnostic_run(lock.agent(), port, outcome.run);
  if (job != nullptr) c.Job = static_cast<CIM_ConcreteJob*>(makeEnd(job));
}

}  // namespace

std::span<const Method_Entry<Provider>> Provider::methods() {
  return service_methods<Provider, NRVTAVO_DiagnosticTest>({{"RunDiagnosticService", &Provider::RunDiagnosticService}});
}

int Provider::RunDiagnosticService(const Instance* self, Instance* call) {
  auto& c = *static_cast<Call*>(call);
  // A port held by another operation gets 40000 plus the in-progress status, the same base that a
  // failed run uses.
  static constexpr Port_Operation kRun{"diagnostic test", kRunFailed + RM_STATUS_ERROR_DIAG_IN_PROGRESS,
                                       "Error: Another diagnostic test is running. Please try again"};
  return serve_port_operation<Diagnostic_Inputs>(
      c, kRun, [&](const Service_Lock& lock, Diagnostic_Inputs& in) { return prepare(lock, self, c, in); },
      [](const Diagnostic_Inputs& in) { return run_diagnostic(in, Poll_Bound::configured()); },
      [&](const Service_Lock& lock, const Diagnostic_Inputs& in, const Diagnostic_Outcome& outcome) -> uint32 {
        // Records are written only when the outcome is flagged as recorded; the return value
        // depends on the status alone.
        if (outcome.recorded) record(lock, outcome, c);
        const bool passed = outcome.status == RM_STATUS_SUCCESS;
        if (passed) NRV_LOG(NRV_DBG, "NRVTAVO_DiagTestFunc::%s is Succesful", in.test->name);
        else NRV_LOG(NRV_ERR, "NRVTAVO_DiagTestFunc::%s failed", in.test->name);
        NRV_LOG(NRV_DBG, "NRVTAVO_DiagnosticTest_Provider::Returning from RunDiagnosticService method");
        return passed ? kMethodDone : kRunFailed + outcome.status;
      });
}

}  // namespace cimple
