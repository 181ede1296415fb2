// The adapter diagnostics as routines: the beacon, the four loopbacks, the
// FCoE echo test and the PHY cable test (TDR).  Each checks the port, starts
// the test on the adapter, polls it until it ends and describes the run for
// its job and records (agent/Diagnostic_Records.h).
//
// Contract: a routine touches no catalogue and holds no agent lock: the
// caller copies what it needs out of the catalogue first (Diagnostic_Inputs),
// holds the port's operation lock while the routine runs and records the
// outcome after.  A poll is bounded: after `polls` polls `interval` apart a
// run still going is cancelled on the adapter and ends as failed.  Inputs are
// validated by the caller (cycles 1-4000, hexadecimal pattern, a 16-digit
// echo target); the routines still refuse what the library must not see.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "access/RM_Types.h"
#include "agent/Diagnostic_Records.h"

namespace cimple {

struct Diagnostic_Inputs {
  const Diagnostic_Test_Row* test = nullptr;
  HBA_NAME port{};
  std::string device_id;  // the port's DeviceID, 16 hex digits
  bool fcoe = false;     // the element is an FC port (else an Ethernet port)
  uint32_t cycles = 0;   // loopback and echo
  bool halt_on_error = false;
  std::string pattern;
  uint16_t beacon_state = 0;  // 2 on, 3 off
  HBA_NAME target{};          // echo
  bool delete_on_completion = false;
};

struct Poll_Bound {
  uint32_t polls = 299;
  std::chrono::milliseconds interval{1000};
  // 299 one-second polls, or NRV_DIAG_POLL_LIMIT polls when that is set to a
  // number from 1 to 299.
  static Poll_Bound configured();
};

struct Diagnostic_Outcome {
  RM_STATUS status = RM_STATUS_SUCCESS;  // 0 passed; else the routine's status
  bool recorded = true;                  // the run leaves a job and records
  Diagnostic_Run run;
  std::optional<uint16_t> location_indicator;  // the beacon's new state, when it changed
};

Diagnostic_Outcome run_diagnostic(const Diagnostic_Inputs& in, const Poll_Bound& bound);

// The checks a test's settings pass, both when a client changes them and
// before a run hands them to the library.
// A cycle count: at most 4 decimal digits, 1 to 4000; nullopt (after the
// refusal's message) otherwise.
std::optional<uint32_t> loop_cycles(const char* text);
// A pattern: 1 to `most` hexadecimal digits; false after `too_long` or the
// hexadecimal refusal.
bool hex_pattern(const char* text, size_t most, const char* too_long);

// The text of a finished run's result code.
const char* diagnostic_result_text(uint32_t code);

}  // namespace cimple
