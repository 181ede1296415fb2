// The provider's record logs (its own log and the management-interface
// library's log) with their capabilities, the Record Log profile and their
// use by the provider's software identity; and the driver logs (NIC, FC,
// iSCSI), each with its capabilities and its use by its driver's identity,
// whose records are the driver's lines of the system log.
//
// Contract: m_DataMutex held; build.host and build.provider_identity made.
// False (after its message) ends the build: a log that cannot be made, or a
// missing Profile Registration profile or provider identity.
#pragma once

#include <cstdint>
#include <string>

#include "agent/Catalogue_Build.h"

namespace cimple {

class DeviceLog;

bool create_record_logs(Catalogue_Build& build) NRV_REQUIRES_DATA_LOCK;

// The record logs a client addresses, told apart by their InstanceID: every
// log that is none of the others is the provider's.
enum class Record_Log_Kind : uint8_t { kProvider, kLibrary, kNicDriver, kFcDriver, kIscsiDriver };
Record_Log_Kind record_log_kind(const std::string& instance_id);
inline bool is_driver_log(Record_Log_Kind kind) { return kind >= Record_Log_Kind::kNicDriver; }
// The InstanceID of the log of `kind` on the host named `host`.
std::string record_log_id(Record_Log_Kind kind, const std::string& host);
// The driver's name in the texts of its log ("TAVO-NIC", "TAVO-FC", "TAVO-ISCSI").
const char* driver_log_name(Record_Log_Kind kind);
// What a driver log's ClearLog says when it finds the log.
const char* driver_log_found(Record_Log_Kind kind);
// The lines of a driver log (the agent's holder), null for the other logs.
DeviceLog* driver_messages(ProviderAgent& agent, Record_Log_Kind kind);
// Replaces a driver log's lines with the newest ones of the system log, or
// (`enable` false) empties them; the log reads again only when enabled.
void switch_driver_log(ProviderAgent& agent, Record_Log_Kind kind, bool enable);

// The driver log of `kind` (a driver kind) with its capabilities, used by
// `driver` (the driver's identity; null: no use).  Null when refused (logged).
Instance* create_driver_log(Catalogue_Build& build, Record_Log_Kind kind, Instance* driver) NRV_REQUIRES_DATA_LOCK;

}  // namespace cimple
