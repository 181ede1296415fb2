// What a diagnostic run leaves in the catalogue: an NRVTAVO_ConcreteJob
// owned by the test and affecting the port, and a service record and a
// completion record in the diagnostics log that apply to the port.  These
// maps survive rebuilds; this unit is the one place that adds to them and
// takes from them (a run's recording, a job's clean-up, ClearLog, and the
// caps that keep a console polling all day from growing them without bound).
//
// Contract: m_DataMutex held for every call.  Each run gets a process-wide
// number, so its job and record InstanceIDs are unique ("<test>:<n>:<handle>",
// "<test>:Service Record:<n>", "<test> Completion Record:<n>").  The jobs,
// the service records and the completion records of at most
// kMaxDiagnosticRuns runs are kept: the oldest go first, with their
// associations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "access/RM_Types.h"
#include "agent/Catalogue_Diagnostics.h"
#include "agent/ProviderAgent.h"

namespace cimple {

inline constexpr size_t kMaxDiagnosticRuns = 64;

// One run as the routine ended it.
struct Diagnostic_Run {
  const Diagnostic_Test_Row* test = nullptr;
  bool passed = false;
  uint32_t handle = 0;     // the library's handle of the run (65535 for the beacon)
  std::string wwpn;        // the port's name, 16 hex digits
  std::string result_text;
  std::string details;      // appended to the service record's RecordData (the cable pairs)
  RM_DIAG_RESULT result{};  // what the last poll reported (zeros when none)
  uint32_t cycles = 0;      // the cycles asked for; a failed loopback's progress is measured by it
  bool delete_on_completion = false;
};

// Records the run for `port` (an instance of the catalogue) and answers its
// job (a failed run's job says why in ErrorDescription), or null when the job was refused or, with delete_on_completion,
// removed again.  Records whose insert is refused are left out (logged).
Instance* record_diagnostic_run(ProviderAgent& agent, const Instance* port, const Diagnostic_Run& run)
    NRV_REQUIRES_DATA_LOCK;

// Removes the job at `index` of the job map with its owning-job-element and
// affected-job-element associations ("NRVTAVO_DiagTestFunc::DeleteConcreteJob()").
void delete_diagnostic_job(ProviderAgent& agent, size_t index) NRV_REQUIRES_DATA_LOCK;

// Removes every service and completion record with their log and element
// associations.  Answers how many records went.
size_t clear_diagnostic_log(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK;

}  // namespace cimple
