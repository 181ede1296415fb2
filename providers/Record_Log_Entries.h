// The records of the record logs, made at each request from what the logs
// hold now, never kept in the catalogue: the provider's records
// (NRVTAVO_LogEntry, from the provider logger's ring) and each driver log's
// lines (NRVTAVO_NICDriverLogEntry, NRVTAVO_FCDriverLogEntry,
// NRVTAVO_ISCSIDriverLogEntry), and the association of each record with its
// log (NRVTAVO_RecordLogManagesRecord and its three driver variants).  One
// template serves the four entry classes and one the four associations, so
// the eight providers are declared here together rather than one unit each.
//
// Contract: an enumeration runs the service prologue (the ready waits, then
// m_DataMutex) only while it copies the records, and hands them out after;
// a log the catalogue does not hold (no adapter runs that driver) has no
// records.  Get-instance, references and associators fall back on the
// enumeration.
#pragma once

#include "agent/Catalogue_Reader.h"
#include "agent/Catalogue_RecordLogs.h"
#include "framework/Provider_Proc.h"
#include "schema/Classes.h"

namespace cimple {

template <class Entry, Record_Log_Kind K>
class Log_Entry_Provider : public Provider_Base {
 public:
  int load() { return agent_load(); }
  int unload() { return agent_unload(Entry::static_meta_class.name); }
  int enum_instances(const Instance* model, const Handler& handler);
};

template <class Association, class Entry, Record_Log_Kind K>
class Log_Records_Provider : public Provider_Base {
 public:
  int load() { return agent_load(); }
  int unload() { return agent_unload(Association::static_meta_class.name); }
  int enum_instances(const Instance* model, const Handler& handler);
};

class NRVTAVO_LogEntry_Provider : public Log_Entry_Provider<NRVTAVO_LogEntry, Record_Log_Kind::kProvider> {};
class NRVTAVO_NICDriverLogEntry_Provider
    : public Log_Entry_Provider<NRVTAVO_NICDriverLogEntry, Record_Log_Kind::kNicDriver> {};
class NRVTAVO_FCDriverLogEntry_Provider
    : public Log_Entry_Provider<NRVTAVO_FCDriverLogEntry, Record_Log_Kind::kFcDriver> {};
class NRVTAVO_ISCSIDriverLogEntry_Provider
    : public Log_Entry_Provider<NRVTAVO_ISCSIDriverLogEntry, Record_Log_Kind::kIscsiDriver> {};

class NRVTAVO_RecordLogManagesRecord_Provider
    : public Log_Records_Provider<NRVTAVO_RecordLogManagesRecord, NRVTAVO_LogEntry, Record_Log_Kind::kProvider> {};
class NRVTAVO_NICDriverRecordLogManagesRecord_Provider
    : public Log_Records_Provider<NRVTAVO_NICDriverRecordLogManagesRecord, NRVTAVO_NICDriverLogEntry,
                                  Record_Log_Kind::kNicDriver> {};
class NRVTAVO_FCDriverRecordLogManagesRecord_Provider
    : public Log_Records_Provider<NRVTAVO_FCDriverRecordLogManagesRecord, NRVTAVO_FCDriverLogEntry,
                                  Record_Log_Kind::kFcDriver> {};
class NRVTAVO_ISCSIRecordLogManagesRecord_Provider
    : public Log_Records_Provider<NRVTAVO_ISCSIRecordLogManagesRecord, NRVTAVO_ISCSIDriverLogEntry,
                                  Record_Log_Kind::kIscsiDriver> {};

}  // namespace cimple
