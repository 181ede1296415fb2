/*
 * Dispatches a diagnostic by its routine kind to the beacon, loopback, echo or cable-test
 * function. Each of these checks the port through NRV_MethodWrapper and starts the test; all but
 * the beacon then poll it through finish and poll_run. Every path ends in refused or not_started,
 * which leave no job, or in ended, which fills the Diagnostic_Run the caller records. The cycle
 * and pattern validators and the result-code lookup are shared with callers that check settings.
 */
#include "providers/Diagnostic_Routines.h"

#include <cstdlib>
#include <thread>

#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_Build.h"
#include "logging/Log.h"

namespace cimple {

namespace {

// These are the values compared against what the library reports. kBeaconHandle is the handle
// every recorded beacon outcome carries, since the beacon starts no polled run.
constexpr HBA_UINT32 kPortDisabled = 22;
constexpr HBA_UINT32 kPortOnline = 2;
constexpr HBA_UINT32 kBeaconUnavailable = 1;
constexpr HBA_UINT32 kBeaconHandle = 65535;

// Indexed by a finished run's result code. diagnostic_result_text answers "Unknown" past the last
// entry, so appending a text extends the known codes.
constexpr const char* kResultTexts[] = {
    "Success",
    "General Error",
    "Link Down",
    "I/O Error",
    "Timeout",
    "Transmit Error",
    "Receive Error",
    "Mailbox Error",
    "Error: Echo test not supported",
    "Error: Echo Failed",
    "Error: Target Unreachable",
    "Error: HBA temperature exceeded operational range. Adapter stopped.\n\nPlease see the product documentation",
    "Error: Failed to allocate resource",
    "Error: Another diagnostic test is running. Please try again",
    "Error: Sequence Timeout",
    "Error: Bus reset received during test",
    "Error: Read-Write test is running",
    "Error: Driver busy. Please try again",
    "Error: Mailbox not ready",
    "Error: Port not ready",
};

// A run that never started: no job, the status answered as it stands.
Diagnostic_Outcome refused(RM_STATUS status) {
  // recorded false tells the caller to make no job; run stays default-built.
  Diagnostic_Outcome out;
  out.status = status;
  out.recorded = false;
  return out;
}

Diagnostic_Outcome ended(const Diagnostic_Inputs& in, bool passed, RM_STATUS status, std::string text) {
  Diagnostic_Outcome out;
  // A failure never reports success. For example, an unavailable beacon read with
  // RM_STATUS_SUCCESS ends as RM_STATUS_ERROR. A passed run reports RM_STATUS_SUCCESS whatever
  // status was given.
  out.status = passed ? RM_STATUS_SUCCESS : (status == RM_STATUS_SUCCESS ? RM_STATUS_ERROR : status);
  out.run.test = in.test;
  out.run.passed = passed;
  out.run.wwpn = in.device_id;
  out.run.cycles = in.cycles;
  out.run.delete_on_completion = in.delete_on_completion;
  out.run.result_text = std::move(text);
  NRV_LOG(passed ? NRV_DBG : NRV_ERR, "%s", out.run.result_text.c_str());
  return out;
}

// How polling a run ended: `finished` with the last record, or failed with
// `text` and `status`.
struct Poll_End {
  // finished is set only on RM_DIAG_STATE_FINISHED; every other exit carries the text and status
  // that ended uses.
  bool finished = false;
  RM_STATUS status = RM_STATUS_SUCCESS;
  std::string text;
  RM_DIAG_RESULT result{};
};

// Polls the run `handle` until it ends or the bound passes; then cancels it.
Poll_End poll_run(const Diagnostic_Inputs& in, HBA_UINT32 handle, const Poll_Bound& bound) {
  Poll_End end;
  for (uint32_t poll = 0; poll < bound.polls; ++poll) {
    // The first poll is immediate, so the default 299 polls sleep 298 intervals, about 298
    // seconds. With zero polls the loop is skipped and the run is cancelled at once.
    if (poll != 0) std::this_thread::sleep_for(bound.interval);
    // Reset each time so a failed read cannot leave the previous poll's counters in the result.
    end.result = RM_DIAG_RESULT{};
    const RM_STATUS status = NRV_MethodWrapper::GetDiagResults(in.port, handle, end.result);
    NRV_LOG(NRV_DBG, "%s status : Polling for Results.., %d", in.test->name, static_cast<int>(poll + 1));
    // An in-progress run is stopped early only when it already reports transmit or receive errors;
    // otherwise polling continues.
    if (status == RM_STATUS_ERROR_DIAG_IN_PROGRESS) {
      NRV_LOG(NRV_DBG, "Loopback Test status RM_STATUS_ERROR_DIAG_IN_PROGRESS");
      const RM_DIAG_RESULT& r = end.result;
      if (r.transmitErrors == 0 && r.receiveErrors == 0) continue;
      end.text = format_text("Test Runs with errors, TransmitErrors : %d ReceviceErrors : %d XmitErrors : %d",
                             static_cast<int>(r.transmitErrors), static_cast<int>(r.receiveErrors),
                             static_cast<int>(r.xmitErrors));
      end.status = RM_STATUS_ERROR;
      NRV_MethodWrapper::CancelDiagnostic(in.port, handle);
      return end;
    }
    // Any other library error ends polling at once and passes the library's status through to the
    // outcome.
    if (status != RM_STATUS_SUCCESS) {
      end.text = format_text("RMAPI ERROR %d while getting diagnostic results", static_cast<int>(status));
      end.status = status;
      return end;
    }
    // A cancelled run keeps status RM_STATUS_SUCCESS here; ended turns it into RM_STATUS_ERROR
    // because passed is false.
    if (end.result.state == RM_DIAG_STATE_CANCELLED) {
      end.text = "Test is Canceled, Unknown Error from underlying stack";
      return end;
    }
    if (end.result.state == RM_DIAG_STATE_FINISHED) {
      end.finished = true;
      return end;
    }
    // Any other state counts as running or pending and takes another poll.
    NRV_LOG(NRV_DBG, "Test is Running/Pending List");
  }
  // The run outlived its bound: the adapter stops it, the job says so.
  NRV_MethodWrapper::CancelDiagnostic(in.port, handle);
  // After the last poll the run fails with the count, e.g. "... did not finish within 299 polls
  // and was cancelled".
  end.status = RM_STATUS_ERROR;
  end.text = format_text("%s did not finish within %u polls and was cancelled", in.test->name,
                         static_cast<unsigned>(bound.polls));
  return end;
}

// The outcome of a started run once its polling ended; `succeeded` and
// `failed` are the routine's texts of a finished run.
template <class Texts>
Diagnostic_Outcome finish(const Diagnostic_Inputs& in, HBA_UINT32 handle, const Poll_Bound& bound, Texts texts) {
  const Poll_End end = poll_run(in, handle, bound);
  const RM_DIAG_RESULT& r = end.result;
  Diagnostic_Outcome out;
  // Polling that never reached FINISHED fails with poll_run's own text and status.
  if (!end.finished) {
    out = ended(in, false, end.status, end.text);
  } else {
    // A finished run passes on result code 0. The cable test also needs zero error cycles, so
    // result 0 with errorCycles 2 fails it.
    const bool passed = r.result == 0 && (in.test->routine != Diagnostic_Routine::kCableTest || r.errorCycles == 0);
    // RM_STATUS_ERROR only matters when passed is false, since ended ignores the status of a
    // passing run.
    out = ended(in, passed, RM_STATUS_ERROR, passed ? texts.succeeded(r) : texts.failed(r));
  }
  // The handle and last polled result are kept even for a failed run; cable_test reads its pair
  // data from here.
  out.run.handle = handle;
  out.run.result = r;
  return out;
}

// A start call that failed: no job; `text` is the run's result text.
Diagnostic_Outcome not_started(RM_STATUS status, const std::string& text) {
  // Logs the text and the status, then refuses with the start call's status, so no job exists.
  NRV_LOG(NRV_ERR, "%s", text.c_str());
  NRV_LOG(NRV_ERR, "Diag Service is not supported/Failed to Run, Concreate job is not created, exited with the error code %d",
          static_cast<int>(status));
  return refused(status);
}

// Texts for loopback and cable runs; the loopback passes different names for success ("Loopback
// Test") and failure ("Loopback").
struct Loop_Texts {
  const char* name;         // in the success text
  const char* failed_name;  // in the failure text
  std::string succeeded(const RM_DIAG_RESULT& r) const {
    return format_text("%s Succeeded; cycles complete = %d; time taken to execute = %d ms", name,
                       static_cast<int>(r.cyclesComplete), static_cast<int>(r.timeToExecuteMs));
  }
  std::string failed(const RM_DIAG_RESULT& r) const {
    return format_text("%s - Result = %s, cycles complete = %d; error cycles = %d; time taken to execute = %d ms",
                       failed_name,
                       diagnostic_result_text(r.result), static_cast<int>(r.cyclesComplete),
                       static_cast<int>(r.errorCycles), static_cast<int>(r.timeToExecuteMs));
  }
};

struct Echo_Texts {
  const char* name;
  std::string succeeded(const RM_DIAG_RESULT&) const { return format_text("%s Resulted with Success", name); }
  std::string failed(const RM_DIAG_RESULT& r) const {
    return format_text("%s Resulted with Failure, Result - %s ", name, diagnostic_result_text(r.result));
  }
};

// The port's state read for a test start; false after `failure` (printf
// taking the status) when it cannot be read.
bool port_state(const Diagnostic_Inputs& in, NRV_MethodWrapper::DiagPortState& state, const char* failure) {
  // `failure` is used as the printf format, so it must take exactly one %d for the status.
  const RM_STATUS status = NRV_MethodWrapper::GetDiagPortState(in.port, state);
  if (status == RM_STATUS_SUCCESS) return true;
  NRV_LOG(NRV_ERR, failure, static_cast<int>(status));
  return false;
}

bool disabled(const NRV_MethodWrapper::DiagPortState& s) { return s.portState == kPortDisabled; }

// Reads the port's state; the status to refuse the run with when it cannot
// be read or the port is disabled (after `disabled_text`).
std::optional<RM_STATUS> unusable(const Diagnostic_Inputs& in, NRV_MethodWrapper::DiagPortState& state,
                                  const char* disabled_text) {
  // An unreadable state refuses with RM_STATUS_ERROR and a disabled port with
  // RM_STATUS_NOT_SUPPORTED. nullopt means usable, and `state` then holds the reading.
  if (!port_state(in, state, "RM_GetPortAttributes failed, exited with the code :%d ")) return RM_STATUS_ERROR;
  if (!disabled(state)) return std::nullopt;
  NRV_LOG(NRV_ERR, "%s", disabled_text);
  return RM_STATUS_NOT_SUPPORTED;
}

// Whether the library knows the port as a local adapter; logs `invalid_text` when not.
bool local_port(const Diagnostic_Inputs& in, const char* invalid_text) {
  // Validatewwpn answers 0 for a known port; any other value refuses the run.
  if (NRV_MethodWrapper::Validatewwpn(in.port) == 0) return true;
  NRV_LOG(NRV_ERR, "%s", invalid_text);
  return false;
}

Diagnostic_Outcome beacon(const Diagnostic_Inputs& in) {
  if (!local_port(in, "INVALID wwpn/Mac Address")) return refused(RM_STATUS_ERROR);
  // Values other than 2 and 3 are refused before the adapter is touched.
  if (in.beacon_state != 2 && in.beacon_state != 3) {
    NRV_LOG(NRV_ERR, "INVALID beacon state");
    return refused(RM_STATUS_ERROR);
  }
  HBA_UINT32 current = 0;
  const RM_STATUS read = NRV_MethodWrapper::GetBeaconState(in.port, current);
  Diagnostic_Outcome out;
  // A failed read or an unavailable beacon is a recorded failure, not a refusal, so a job is still
  // made.
  if (read != RM_STATUS_SUCCESS || current == kBeaconUnavailable) {
    out = ended(in, false, read, "Beacon state Not Available. Beaconing not set");
  } else {
    NRV_LOG(NRV_DBG, "Current Beacon State : %d", static_cast<int>(current));
    const bool on = in.beacon_state == 2;
    // The client's value is sent swapped: 2 goes to SetBeaconState as 3, and 3 as 2.
    const RM_STATUS status = NRV_MethodWrapper::SetBeaconState(in.port, on ? 3 : 2);
    // Only these two statuses refuse without a job; other failures are recorded as an unknown
    // error.
    if (status == RM_STATUS_NOT_SUPPORTED || status == RM_STATUS_DIAG_NOT_AVAILABLE) {
      NRV_LOG(NRV_ERR,
              status == RM_STATUS_NOT_SUPPORTED ? "Beaconing not supported on host or adapter. errorCode %d"
                                                : "Diagnostics service not available on host/adapter. errorCode %d",
              static_cast<int>(status));
      NRV_LOG(NRV_ERR, "Service is not supported in underlying stack, Concreate job is not created, test exited with error code %d",
              static_cast<int>(status));
      return refused(status);
    }
    if (status != RM_STATUS_SUCCESS) {
      out = ended(in, false, status, format_text("Unknown Error, errorCode %d", static_cast<int>(status)));
    } else {
      out = ended(in, true, status, on ? "Beacon State successfully set to ON" : "Beacon State successfully set to OFF");
      // location_indicator is set only when the new state was applied.
      out.location_indicator = in.beacon_state;
    }
  }
  out.run.handle = kBeaconHandle;
  return out;
}

Diagnostic_Outcome loopback(const Diagnostic_Inputs& in, const Poll_Bound& bound) {
  // loopback_type comes from the test row. Only 0, 2, 3 and 4 are started, and only 0 checks for a
  // plug.
  const uint32_t type = in.test->loopback_type;
  NRV_LOG(NRV_DBG, "NRVTAVO_DiagTestFunc::LoopBackTest Test Type: %d, ElementType: %d", static_cast<int>(type),
          in.fcoe ? 3 : 1);
  if (!local_port(in, "Invalid wwpn")) return refused(4);
  if (type != 0 && type != 2 && type != 3 && type != 4) {
    NRV_LOG(NRV_ERR, "Error: Test type %d is not supported ", static_cast<int>(type));
    return refused(4);
  }
  HBA_NAME wwpn{}, wwnn{};
  HBA_UINT32 pending = 0;
  // A pending name change reported by ReadWWN blocks the run; a failed ReadWWN call does not.
  if (NRV_MethodWrapper::ReadWWN(in.port, 4, wwpn, wwnn, pending) == RM_STATUS_SUCCESS && (pending == 5 || pending == 6)) {
    NRV_LOG(NRV_WARN, "WARNING: WWN Management detected a new name change that requires a sytem reboot.");
    NRV_LOG(NRV_WARN, "Please reboot the system. Loopback test is not allowed at this time.");
    return refused(RM_STATUS_NOT_SUPPORTED);
  }
  NRV_MethodWrapper::DiagPortState state;
  if (const auto status = unusable(in, state, "Source HBA port is disabled. Unable to start loopback test"))
    return refused(*status);
  HBA_UINT32 version = 0;
  // The call's status is not checked; version is preset to 0, which the version check below
  // refuses.
  NRV_MethodWrapper::GetDiagVersion(in.port, version);
  if (type == 4) NRV_LOG(NRV_DBG, "Testing the PHY Loopback ");
  if (type == 3) NRV_LOG(NRV_DBG, "Testing the MAC Loopback ");
  if (type == 2) NRV_LOG(NRV_DBG, "Testing the DMA Loopback ");
  if (type == 0) {
    NRV_LOG(NRV_DBG, "Testing the External Loopback ");
    // The external loopback waits one second and rereads the port state into the same `state`
    // before deciding whether a plug is present.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    if (!port_state(in, state, "RM_GetPortAttributes failed, exited with the code :%d ")) return refused(RM_STATUS_ERROR);
    const bool online = state.physicalState == kPortOnline;
    if (!online) NRV_LOG(NRV_ERR, "Port is not online.");
    // For FCoE, a nonzero FC ID or any discovered port is also refused with the plug-not-detected
    // message.
    if (!online || (in.fcoe && (state.fcId != 0u || state.discoveredPorts != 0u))) {
      NRV_LOG(NRV_ERR, "Loopback plug is not detected. Unable to run test. Install loopback plug and make sure HBA Port is Up/Ready. ");
      return refused(RM_STATUS_ERROR);
    }
  }
  NRV_LOG(NRV_DBG, "Number of test cycles set to run : %d ", static_cast<int>(in.cycles));
  NRV_LOG(NRV_DBG, "HaltOnError value : %d ", in.halt_on_error ? 1 : 0);
  NRV_LOG(NRV_DBG, "The Input pattern used for testing %s", in.pattern.c_str());
  // This check comes after the plug check, so an old version refuses through not_started with
  // RM_STATUS_DIAG_NOT_AVAILABLE.
  if (version <= 3) {
    NRV_LOG(NRV_ERR, "Loopback not supported on this host ");
    return not_started(RM_STATUS_DIAG_NOT_AVAILABLE,
                       format_text("Diagnostics not available, error %d", static_cast<int>(RM_STATUS_DIAG_NOT_AVAILABLE)));
  }
  HBA_UINT32 handle = 0;
  const RM_STATUS start =
      NRV_MethodWrapper::StartLoopback(in.port, type, in.cycles, in.halt_on_error, in.pattern, handle);
  if (start != RM_STATUS_SUCCESS)
    return not_started(start, start == RM_STATUS_DIAG_NOT_AVAILABLE
                                  ? format_text("Diagnostics not available, error %d", static_cast<int>(start))
                                  : format_text("LoopBack test failed with the errorStats %d", static_cast<int>(start)));
  return finish(in, handle, bound, Loop_Texts{"Loopback Test", "Loopback"});
}

// Echo needs the port both enabled and physically online, and it does no local_port check.
Diagnostic_Outcome echo(const Diagnostic_Inputs& in, const Poll_Bound& bound) {
  NRV_MethodWrapper::DiagPortState state;
  if (!port_state(in, state, "RM_GetPortAttributes command failed. Exited with error code : %d"))
    return refused(RM_STATUS_ERROR);
  if (disabled(state) || state.physicalState != kPortOnline) {
    NRV_LOG(NRV_ERR, "Source HBA port is either disabled or linkdown: %d. Unable to start %s ",
            static_cast<int>(state.portState.value_or(0)), in.test->name);
    return refused(RM_STATUS_NOT_SUPPORTED);
  }
  NRV_LOG(NRV_DBG, "Number of test cycles set to run : %d ", static_cast<int>(in.cycles));
  NRV_LOG(NRV_DBG, "HaltOnError value : %d ", in.halt_on_error ? 1 : 0);
  NRV_LOG(NRV_DBG, "Pattern used for testing %s", in.pattern.c_str());
  HBA_UINT32 handle = 0;
  const RM_STATUS start =
      NRV_MethodWrapper::StartEcho(in.port, in.target, in.cycles, in.halt_on_error, in.pattern, handle);
  if (start != RM_STATUS_SUCCESS)
    return not_started(start, format_text("%s failed with the error %d", in.test->name, static_cast<int>(start)));
  return finish(in, handle, bound, Echo_Texts{in.test->name});
}

// Builds one sentence per pair, A to D. Status 0 with a negative length gives no estimate,
// statuses 1 and 2 report the distance to the fault, and others add nothing. For example, statuses
// {0,1} with lengths {-1,350} give " Pair A: OK. Cable Length Estimation: invalid. Pair B: Open.
// Distance to Fault: 350 cm."
std::string pair_texts(const RM_DIAG_RESULT& r) {
  std::string out;
  for (int pair = 0; pair < 4; ++pair) {
    const char letter = static_cast<char>('A' + pair);
    const int cm = r.pairLengthCm[pair];
    switch (r.pairStatus[pair]) {
      case 0:
        out += cm < 0 ? format_text(" Pair %c: OK. Cable Length Estimation: invalid.", letter)
                      : format_text(" Pair %c: OK. Cable Length Estimation: %d cm.", letter, cm);
        break;
      case 1: out += format_text(" Pair %c: Open. Distance to Fault: %d cm.", letter, cm); break;
      case 2: out += format_text(" Pair %c: Shorted. Distance to Fault: %d cm.", letter, cm); break;
      default: break;
    }
  }
  return out;
}

Diagnostic_Outcome cable_test(const Diagnostic_Inputs& in, const Poll_Bound& bound) {
  if (!local_port(in, "INVALID wwpn")) return refused(RM_STATUS_ERROR);
  NRV_MethodWrapper::DiagPortState state;
  if (const auto status = unusable(in, state, "Source HBA port is disabled. Unable to start test")) return refused(*status);
  HBA_UINT32 handle = 0;
  const RM_STATUS start = NRV_MethodWrapper::StartTDR(in.port, handle);
  if (start != RM_STATUS_SUCCESS)
    return not_started(start, start == RM_STATUS_DIAG_NOT_AVAILABLE
                                  ? format_text("Diagnostics not available, error : %d", static_cast<int>(start))
                                  : format_text("PHYs test failed with errorCode : %d", static_cast<int>(start)));
  // Both texts use the test's name. details come from the last polled result, even when the run
  // did not finish.
  Diagnostic_Outcome out = finish(in, handle, bound, Loop_Texts{in.test->name, in.test->name});
  out.run.details = pair_texts(out.run.result);
  return out;
}

}  // namespace

// Only a whole decimal number from 1 up to the default 299 replaces the default. For example, "50"
// gives 50 polls, while "0", "500" or "50s" keep 299. The interval stays one second.
Poll_Bound Poll_Bound::configured() {
  Poll_Bound bound;
  if (const char* text = std::getenv("NRV_DIAG_POLL_LIMIT")) {
    char* end = nullptr;
    const unsigned long polls = std::strtoul(text, &end, 10);
    if (end != text && *end == '\0' && polls >= 1 && polls <= bound.polls) bound.polls = static_cast<uint32_t>(polls);
  }
  return bound;
}

std::optional<uint32_t> loop_cycles(const char* text) {
  const std::string digits = text == nullptr ? "" : text;
  // Length is checked first, so "12345" is refused as too long before its value is read.
  if (digits.size() > 4) {
    NRV_LOG(NRV_ERR, "Error: loopControlParameter exceeds 4 characters");
    return std::nullopt;
  }
  const bool decimal = !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos;
  // Null, empty or non-decimal text becomes 0 and falls into the range refusal. Four digits cannot
  // overflow stoul: "9999" is parsed, then refused as above 4000.
  const uint32_t cycles = decimal ? static_cast<uint32_t>(std::stoul(digits)) : 0;
  if (cycles < 1 || cycles > 4000) {
    NRV_LOG(NRV_ERR, "Error: Invalid LoopControlData, Valid range 1-4000. \n");
    return std::nullopt;
  }
  return cycles;
}

bool hex_pattern(const char* text, size_t most, const char* too_long) {
  const std::string pattern = text == nullptr ? "" : text;
  // Length is tested before content, so an overlong non-hex pattern gets the too_long message.
  // Null becomes empty and is refused as not hexadecimal.
  if (pattern.size() > most) {
    NRV_LOG(NRV_ERR, "%s", too_long);
    return false;
  }
  if (pattern.empty() || pattern.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    NRV_LOG(NRV_ERR, "Error: Invalid 'Pattern' used. Use hexadecimal characters. \n");
    return false;
  }
  return true;
}

const char* diagnostic_result_text(uint32_t code) {
  return code < std::size(kResultTexts) ? kResultTexts[code] : "Unknown";
}

Diagnostic_Outcome run_diagnostic(const Diagnostic_Inputs& in, const Poll_Bound& bound) {
  switch (in.test->routine) {
    case Diagnostic_Routine::kBeacon: return beacon(in);
    case Diagnostic_Routine::kLoopback: return loopback(in, bound);
    case Diagnostic_Routine::kEcho: return echo(in, bound);
    case Diagnostic_Routine::kCableTest: return cable_test(in, bound);
  }
  // A routine value the switch does not list is refused with RM_STATUS_ERROR and no job.
  return refused(RM_STATUS_ERROR);
}

}  // namespace cimple
