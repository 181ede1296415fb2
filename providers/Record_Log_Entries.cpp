/*
 * Builds the record-log entries and their associations anew at each enumeration from a snapshot
 * taken under the service lock. snapshot copies the host name, a clone of the catalogue's log of
 * the kind, and the records: a driver log's lines when driver_messages answers one, else the
 * provider logger's records with their level and time. make_entry turns one record into an entry
 * keyed by its index. The two enum_instances templates hand their instances to the handler only
 * after the lock is gone, then release the log clone.
 */
#include "providers/Record_Log_Entries.h"

#include <string>
#include <vector>

#include "agent/ProviderAgent.h"
#include "agent/Service_Lock.h"
#include "logging/DeviceLog.h"
#include "logging/NRV_CIMLogger.h"

namespace cimple {

namespace {

// One record of a log as its entry shows it.
struct Log_Record {
  std::string text;
  int level = -1;  // the provider's records only
  Datetime made;
};

// What an enumeration takes from the catalogue under its lock: the log (a
// copy, null when the catalogue has no such log), the host and the records.
struct Log_Snapshot {
  Instance* log = nullptr;
  std::string host;
  std::vector<Log_Record> records;
};

// The lock lives until the return, so every copy below is made under it; when the catalogue lacks
// the log, the early return leaves records empty and both enumerations answer nothing.
Log_Snapshot snapshot(Record_Log_Kind kind) {
  Log_Snapshot out;
  const Service_Lock lock;
  ProviderAgent& agent = lock.agent();
  out.host = agent.m_HostName;
  auto* keys = NRVTAVO_RecordLog::create(true);
  keys->InstanceID.set(record_log_id(kind, out.host));
  // A clone, so the log outlives the lock; whoever receives the snapshot must unref it.
  if (const Instance* log = lock.find<NRVTAVO_RecordLog>(keys)) out.log = clone(log);
  destroy(keys);
  if (out.log == nullptr) return out;
  if (const DeviceLog* lines = driver_messages(agent, kind)) {
    // Driver lines carry no level or time: level -1 makes make_entry leave LogLevel and
    // CreationTimeStamp unset.
    for (std::string& line : lines->lines()) out.records.push_back({std::move(line), -1, {}});
  } else {
    for (const NRV_CIMLogEntry& e : agent.m_CIMLogger.records()) out.records.push_back({e.message, e.level, e.timestamp});
  }
  return out;
}

template <class Entry>
Entry* make_entry(Record_Log_Kind kind, const std::string& host, size_t index, const Log_Record& record) {
  auto* entry = Entry::create(true);
  const std::string log_id = record_log_id(kind, host);
  // Index 3 becomes "NRVTAVO:ProviderLog:3" for the provider's log and "<log id>:3" for a driver
  // log; RecordID is the bare "3", so identifiers follow the snapshot's order and start at 0 each
  // time.
  entry->InstanceID.set(kind == Record_Log_Kind::kProvider ? format_text("NRVTAVO:ProviderLog:%zu", index)
                                                          : format_text("%s:%zu", log_id.c_str(), index));
  entry->RecordID.set(format_text("%zu", index));
  entry->RecordData.set(record.text);
  entry->LogInstanceID.set(log_id);
  entry->RecordFormat.set("[string fileName][uint32 lineNumber]:[string record]");
  if (record.level >= 0) {
    entry->LogLevel.set(format_text("%d", record.level));
    entry->CreationTimeStamp.set(record.made);
  }
  return entry;
}

}  // namespace

template <class Entry, Record_Log_Kind K>
int Log_Entry_Provider<Entry, K>::enum_instances(const Instance*, const Handler& handler) {
  Log_Snapshot logs = snapshot(K);
  // Each entry is made and handed over one at a time, outside the lock.
  for (size_t i = 0; i < logs.records.size(); ++i) handler(make_entry<Entry>(K, logs.host, i, logs.records[i]), 0);
  if (logs.log != nullptr) unref(logs.log);
  return ENUM_INSTANCES_OK;
}

template <class Association, class Entry, Record_Log_Kind K>
int Log_Records_Provider<Association, Entry, K>::enum_instances(const Instance*, const Handler& handler) {
  const char* name = Association::static_meta_class.name;
  const bool driver = is_driver_log(K);
  Log_Snapshot logs = snapshot(K);
  NRV_LOG(NRV_DBG, "Entering %s::enum_instances", name);
  std::vector<Association*> made;
  // Every association is built before any is handed over, each with its own clone of the log; the
  // snapshot's clone is released once all are out.
  for (size_t i = 0; logs.log != nullptr && i < logs.records.size(); ++i) {
    if (driver) NRV_LOG(NRV_DBG, "Creating %s", name);
    auto* association = Association::create(true);
    association->Log = static_cast<NRVTAVO_RecordLog*>(clone(logs.log));
    association->Record = make_entry<Entry>(K, logs.host, i, logs.records[i]);
    NRV_LOG(NRV_DBG, "%s returned instance %zu", name, i);
    made.push_back(association);
  }
  for (size_t i = 0; i < made.size(); ++i) {
    if (driver) NRV_LOG(NRV_DBG, "%s handle %zu", name, i);
    handler(made[i], 0);
  }
  if (driver)
    NRV_LOG(NRV_DBG, "Exiting - %s_Provider::enum_instances()", name);
  else
    NRV_LOG(NRV_DBG, "%s_Provider::enum_instances()", name);
  if (logs.log != nullptr) unref(logs.log);
  return ENUM_INSTANCES_OK;
}

template class Log_Entry_Provider<NRVTAVO_LogEntry, Record_Log_Kind::kProvider>;
template class Log_Entry_Provider<NRVTAVO_NICDriverLogEntry, Record_Log_Kind::kNicDriver>;
template class Log_Entry_Provider<NRVTAVO_FCDriverLogEntry, Record_Log_Kind::kFcDriver>;
template class Log_Entry_Provider<NRVTAVO_ISCSIDriverLogEntry, Record_Log_Kind::kIscsiDriver>;
template class Log_Records_Provider<NRVTAVO_RecordLogManagesRecord, NRVTAVO_LogEntry, Record_Log_Kind::kProvider>;
template class Log_Records_Provider<NRVTAVO_NICDriverRecordLogManagesRecord, NRVTAVO_NICDriverLogEntry,
                                    Record_Log_Kind::kNicDriver>;
template class Log_Records_Provider<NRVTAVO_FCDriverRecordLogManagesRecord, NRVTAVO_FCDriverLogEntry,
                                    Record_Log_Kind::kFcDriver>;
template class Log_Records_Provider<NRVTAVO_ISCSIRecordLogManagesRecord, NRVTAVO_ISCSIDriverLogEntry,
                                    Record_Log_Kind::kIscsiDriver>;

}  // namespace cimple
