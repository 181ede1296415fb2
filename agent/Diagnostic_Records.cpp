/*
 * Records the outcome of a diagnostic run in the catalogue and removes it again.
 * record_diagnostic_run numbers the run and inserts a job linked to the test and the port. It then
 * adds a service record and a completion record, each linked to the diagnostics log and the port,
 * and refreshes the log's counts. delete_diagnostic_job and clear_diagnostic_log take jobs and
 * records out together with the association entries that point at them. The caps evict the entry
 * at index 0 first.
 */
#include "agent/Diagnostic_Records.h"

#include <algorithm>
#include <atomic>

#include "agent/Association_Builder.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

// JobState written by make_job: completed for a passed run, exception for any other.
constexpr uint16 kJobCompleted = 7;
constexpr uint16 kJobException = 10;
// The record type of both records, and the CompletionState values for passed and failed runs.
constexpr uint16 kRecordTypeResults = 2;
constexpr uint16 kCompletionPassed = 2;
constexpr uint16 kCompletionFailed = 5;

// Appended to the failed completion record of a cable test or a type-4 loopback; kCardAdvice goes
// with every other failed run.
constexpr const char* kPhyAdvice =
    "Suggested Actions a) Verify and replace cable(s) if faulty b) Verify and replace transceiver(s) if faulty c) "
    "Replace external PHY if card has an external PHY component d) Replace Card";
constexpr const char* kCardAdvice =
    "Suggested Actions a) Try latest released software and firmware b) Try putting this card in a different host c) "
    "Replace Card";

// Numbers the runs of the process: the job's and the records' InstanceIDs.
std::atomic<uint32_t> run_counter{0};

// Removes from association map `map` every entry that refers to `end` as `role`.
void remove_links(Instance_Map& map, const Instance* end, const char* role) {
  // Indices are removed from the highest down, so each removal leaves the indices still to be
  // removed unchanged.
  std::vector<size_t> found = map.referring_to(end, role);
  std::sort(found.rbegin(), found.rend());
  for (size_t index : found) map.remove(index);
}

// Removes the record at `index` of `records` with its log and element links.
void remove_record(ProviderAgent& agent, Instance_Map& records, size_t index) NRV_REQUIRES_DATA_LOCK {
  const Instance* record = records[index];
  // The links are found by the record's pointer while the record is still in its map, and are
  // removed before it.
  remove_links(agent.m_NRVTAVO_LogManagesRecord_map, record, "Record");
  remove_links(agent.m_NRVTAVO_RecordAppliesToElement_map, record, "Antecedent");
  records.remove(index);
}

// Beacon runs carry no loop counts, so fill_record stops before setting them.
bool loop_counted(const Diagnostic_Test_Row& test) { return test.routine != Diagnostic_Routine::kBeacon; }

template <class R>
void fill_record(R& r, const Diagnostic_Run& run, const std::string& id, const char* description) {
  const RM_DIAG_RESULT& res = run.result;
  r.InstanceID.set(id);
  r.Description.set(description);
  r.ServiceName.set(run.test->name);
  r.ManagedElementName.set("NRVTAVO_Adapter");
  r.RecordType.set(kRecordTypeResults);
  r.CreationTimeStamp.set(Datetime::now());
  if (!loop_counted(*run.test)) return;
  // Failures are capped at the completed cycles so that LoopsPassed cannot wrap: errorCycles 7
  // with cyclesComplete 5 gives 5 failed and 0 passed.
  const uint32_t failed = std::min(res.errorCycles, res.cyclesComplete);
  r.LoopsFailed.set(failed);
  r.LoopsPassed.set(res.cyclesComplete - failed);
  r.CompletedCycles.set(res.cyclesComplete);
  r.TimeToExecute.set(res.timeToExecuteMs);
}

NRVTAVO_ConcreteJob* make_job(const Diagnostic_Run& run, uint32_t number) {
  auto* job = NRVTAVO_ConcreteJob::create(true);
  // The run number keeps the InstanceID distinct even when the test name and the handle repeat.
  job->InstanceID.set(format_text("%s:%u:%lu", run.test->name, number, static_cast<unsigned long>(run.handle)));
  job->Description.set("NRVTAVO_ConcreteJob");
  job->ElementName.set("NRVTAVO_ConcreteJob");
  job->Name.set(run.test->name);
  job->DeleteOnCompletion.set(run.delete_on_completion);
  job->TimeSubmitted.set(Datetime::now());
  job->ElapsedTime.set(Datetime::now());
  job->diagHandle.set(run.handle);
  job->wwpn.set(run.wwpn);
  job->JobState.set(run.passed ? kJobCompleted : kJobException);
  if (!run.passed) job->ErrorDescription.set(run.result_text);
  uint16 percent = run.passed ? 100 : 0;
  // Only a failed loopback with a nonzero cycle request reports partial progress, widened to 64
  // bits before the multiply: 50 of 200 cycles gives 25, and more cycles than asked is capped at
  // 100.
  if (!run.passed && run.test->routine == Diagnostic_Routine::kLoopback && run.cycles != 0)
    percent = static_cast<uint16>(std::min<uint64_t>(100, uint64_t{run.result.cyclesComplete} * 100 / run.cycles));
  job->PercentComplete.set(percent);
  return job;
}

NRVTAVO_DiagnosticServiceRecord* make_service_record(const Diagnostic_Run& run, uint32_t number) {
  auto* r = NRVTAVO_DiagnosticServiceRecord::create(true);
  fill_record(*r, run, format_text("%s:Service Record:%u", run.test->name, number),
              "This class holds the results(service) of the test");
  r->RecordData.set(run.result_text + run.details);
  // Loopback runs add the error names and their counts in matching order.
  if (run.test->routine == Diagnostic_Routine::kLoopback) {
    r->ErrorCode.set({"XmitErrors", "RecvErrors"});
    r->ErrorCount.set({run.result.transmitErrors, run.result.receiveErrors});
  }
  return r;
}

NRVTAVO_DiagnosticCompletionRecord* make_completion_record(const Diagnostic_Run& run, uint32_t number) {
  auto* r = NRVTAVO_DiagnosticCompletionRecord::create(true);
  fill_record(*r, run, format_text("%s Completion Record:%u", run.test->name, number),
              "This class holds the result of the test");
  r->CompletionState.set(run.passed ? kCompletionPassed : kCompletionFailed);
  if (run.passed) {
    r->RecordData.set(run.result_text);
  } else {
    const bool phy = run.test->routine == Diagnostic_Routine::kCableTest ||
                     (run.test->routine == Diagnostic_Routine::kLoopback && run.test->loopback_type == 4);
    r->RecordData.set(run.result_text + " : " + (phy ? kPhyAdvice : kCardAdvice));
  }
  return r;
}

// Inserts `record` (capped like the jobs) and links it to the log and the port.
void publish_record(Catalogue_Build& build, Instance_Map& records, Instance* record, const Instance* log,
                    const Instance* port) NRV_REQUIRES_DATA_LOCK {
  while (records.size() >= kMaxDiagnosticRuns) remove_record(build.agent, records, 0);
  // A refused insert adds no associations.
  Instance* inserted = insert_into(records, record, "Insert in DiagnosticServiceRecord Failed");
  if (inserted == nullptr) return;
  if (log != nullptr) associate<NRVTAVO_LogManagesRecord>(build, "diagnostic record", log, inserted);
  associate<NRVTAVO_RecordAppliesToElement>(build, "diagnostic record", inserted, port);
}

// The log's record count and its limit (the catalogue has one diagnostics log).
void count_records(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK {
  const Instance_Map& logs = agent.m_NRVTAVO_DiagnosticsLog_map;
  for (size_t i = 0; i < logs.size(); ++i) {
    auto* log = static_cast<NRVTAVO_DiagnosticsLog*>(logs[i]);
    // Both record maps count toward the log. The limit is twice the run cap because each run adds
    // one record of each kind.
    log->CurrentNumberOfRecords.set(agent.m_NRVTAVO_DiagnosticServiceRecord_map.size() +
                                    agent.m_NRVTAVO_DiagnosticCompletionRecord_map.size());
    log->MaxNumberOfRecords.set(2 * kMaxDiagnosticRuns);
  }
}

}  // namespace

Instance* record_diagnostic_run(ProviderAgent& agent, const Instance* port, const Diagnostic_Run& run) {
  // Pre-increment makes the first run number 1, and the atomic counter keeps the numbers distinct
  // across callers.
  const uint32_t number = ++run_counter;
  Catalogue_Build build(agent);
  Instance_Map& jobs = agent.m_NRVTAVO_ConcreteJob_map;
  while (jobs.size() >= kMaxDiagnosticRuns) delete_diagnostic_job(agent, 0);
  // The jobs evicted above leave the map at most kMaxDiagnosticRuns long after this insert; a
  // refused insert skips both job associations.
  Instance* job = insert_into(jobs, make_job(run, number), "Insert Failed");
  if (job != nullptr) {
    Instance_Map& tests = agent.m_NRVTAVO_DiagnosticTest_map;
    Instance* test = nullptr;
    // The first test whose Name equals the run's test name owns the job; if none matches, test
    // stays null.
    for (size_t i = 0; i < tests.size() && test == nullptr; ++i)
      if (static_cast<NRVTAVO_DiagnosticTest*>(tests[i])->Name.value == String(run.test->name)) test = tests[i];
    associate<NRVTAVO_OwningJobElement>(build, run.test->name, test, job);
    associate<NRVTAVO_AffectedJobElement>(build, run.test->name, port, job);
  }
  const Instance_Map& logs = agent.m_NRVTAVO_DiagnosticsLog_map;
  // Only the first log is used; with no log the records get no log link.
  const Instance* log = logs.empty() ? nullptr : logs[0];
  if (log != nullptr) NRV_LOG(NRV_DBG, "Found DiagnosticLog instance.");
  publish_record(build, agent.m_NRVTAVO_DiagnosticServiceRecord_map, make_service_record(run, number), log, port);
  publish_record(build, agent.m_NRVTAVO_DiagnosticCompletionRecord_map, make_completion_record(run, number), log,
                 port);
  count_records(agent);
  // The records are made before the job is dropped, so a delete-on-completion run still leaves its
  // results.
  if (job == nullptr || !run.delete_on_completion) return job;
  // The job's index is looked up again by pointer; a negative answer means it is no longer in the
  // map, and nothing is deleted.
  const long at = jobs.find(job);
  if (at >= 0) delete_diagnostic_job(agent, static_cast<size_t>(at));
  return nullptr;
}

void delete_diagnostic_job(ProviderAgent& agent, size_t index) {
  NRV_LOG(NRV_DBG, "NRVTAVO_DiagTestFunc::DeleteConcreteJob()");
  Instance_Map& jobs = agent.m_NRVTAVO_ConcreteJob_map;
  // An index past the end is ignored.
  if (index >= jobs.size()) return;
  remove_links(agent.m_NRVTAVO_OwningJobElement_map, jobs[index], "OwnedElement");
  remove_links(agent.m_NRVTAVO_AffectedJobElement_map, jobs[index], "AffectingElement");
  jobs.remove(index);
}

size_t clear_diagnostic_log(ProviderAgent& agent) {
  size_t removed = 0;
  for (Instance_Map* records :
       {&agent.m_NRVTAVO_DiagnosticServiceRecord_map, &agent.m_NRVTAVO_DiagnosticCompletionRecord_map}) {
    // Each map's size is counted before it is emptied, and records are taken from the end so the
    // remaining indices do not shift.
    removed += records->size();
    while (!records->empty()) remove_record(agent, *records, records->size() - 1);
  }
  // After the clear, the log reports zero current records.
  count_records(agent);
  return removed;
}

}  // namespace cimple
