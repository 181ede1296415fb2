/*
 * Builds the catalogue's record logs: the provider's own log, the TIRO library log and one log per
 * driver kind. Each comes with its capabilities, its profile conformance and its use by the
 * provider or a driver. The file also maps between a log's kind and its InstanceID. The driver
 * kinds are data: each kDriverLogs row holds a prefix, texts and member pointers to the agent's
 * message holder and reader, and the functions look a row up by kind and act through those
 * pointers. record_log_id and record_log_kind invert each other over the prefixes.
 * create_record_logs needs the Profile Registration profile and the provider's software identity
 * to have been made earlier in the build.
 */
#include "agent/Catalogue_RecordLogs.h"

#include "agent/Association_Builder.h"
#include "agent/Catalogue_Features.h"
#include "agent/Catalogue_Profiles.h"
#include "agent/ProviderAgent.h"
#include "data/NRV_Data.h"
#include "logging/DeviceLog.h"
#include "logging/CLogger.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

// What tells the driver logs apart, in Record_Log_Kind's order from kNicDriver.
struct Driver_Log_Row {
  Record_Log_Kind kind;
  const char* id_prefix;       // the InstanceID before the host name
  const char* capabilities;    // the capabilities' InstanceID (a "%s" takes the host name)
  const char* description;
  const char* name;            // in the texts that name the driver
  const char* found;           // ClearLog's text when it finds the log
  // Member pointer to the agent's DeviceLog for this driver; it is resolved against whichever
  // agent is passed in.
  DeviceLog ProviderAgent::*messages;
  // Member function that refills that holder; switch_driver_log calls it only when enabling.
  void (ProviderAgent::*read)();
};

// The prefixes don't overlap, so the first match that record_log_kind finds is the only one.
const Driver_Log_Row kDriverLogs[] = {
    {Record_Log_Kind::kNicDriver, "NRV:TAVO NIC Driver Record Log:", "NRV:TAVO NIC Driver Record Log Capabilities",
     "Driver logs for TAVO Provider", "TAVO-NIC",
     "Found FCoE-NIC Record Log Instance ", &ProviderAgent::m_NICDriverLog, &ProviderAgent::logNICDriverEvents},
    {Record_Log_Kind::kFcDriver, "NRV:TAVO FC Driver Record Log:", "NRV:TAVO FC Driver Record Log Capabilities",
     "Driver logs for TAVO Provider", "TAVO-FC",
     "Found FCoE-FC Record Log Instance ", &ProviderAgent::m_FCDriverLog, &ProviderAgent::logFCDriverEvents},
    {Record_Log_Kind::kIscsiDriver, "NRV:TAVO ISCSI Driver Record Log:",
     "NRV:TAVO ISCSI Driver Record Log Capabilities:%s", "Driver logs for TAVO ISCSI Provider", "TAVO-ISCSI",
     "Found ISCSI Record Log Instance ",
     &ProviderAgent::m_ISCSIDriverLog, &ProviderAgent::logISCSIDriverEvents},
};
// Provider log IDs take this prefix; record_log_kind treats any ID that matches no other prefix as
// a provider log.
constexpr const char* kProviderLogPrefix = "NRVTAVO:ProviderLog:";
constexpr const char* kLibraryLogPrefix = "NRV:TAVO TIRO Record Log:";

// Null for kinds with no row, such as kProvider and kLibrary; every caller below checks for that.
const Driver_Log_Row* driver_row(Record_Log_Kind kind) {
  for (const Driver_Log_Row& row : kDriverLogs)
    if (row.kind == kind) return &row;
  return nullptr;
}

// rfind from position 0 can only match at the start, so this is a prefix test that doesn't scan
// the rest of the text.
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Mirrors CLogger's state at build time: enabled flag, level, mode and trace path.
NRVTAVO_RecordLog* provider_log(const std::string& host) {
  const CLogger& logger = CLogger::instance();
  auto* log = NRVTAVO_RecordLog::create(true);
  log->InstanceID.set(record_log_id(Record_Log_Kind::kProvider, host));
  log->Name.set("Record logs for Norvane CIM Provider");
  log->ElementName.set("Record logs for Norvane CIM Provider");
  const bool enabled = logger.isEnabled();
  log->EnabledState.set(enabled ? 2 : 3);
  log->RequestedState.set(enabled ? 2 : 5);
  log->CurrentNumberOfRecords.set(0);
  log->OperationalStatus.set({2});
  log->HealthState.set(5);
  log->LogLevel.set(static_cast<uint16>(logger.getLevel()));
  log->LogMode.set(static_cast<uint16>(logger.getMode()));
  // TracePath stays unset, rather than set empty, when the logger has no path.
  if (!logger.tracePath().empty()) log->TracePath.set(logger.tracePath());
  return log;
}

// Unlike the provider log, this reads no live state: the trace path is fixed and no enabled state
// is set.
NRVTAVO_RecordLog* library_log(const std::string& host) {
  auto* log = NRVTAVO_RecordLog::create(true);
  log->InstanceID.set(record_log_id(Record_Log_Kind::kLibrary, host));
  log->Name.set("TIRO logs for Norvane CIM Provider");
  log->ElementName.set("TIRO logs for Norvane CIM Provider");
  log->OperationalStatus.set({2});
  log->TracePath.set("/tmp/tiro2d.log");
  return log;
}

// Assumes the instance is an NRVTAVO_RecordLog; the callers here pass only record logs they
// inserted.
std::string instance_id(const Instance* log) { return static_cast<const NRVTAVO_RecordLog*>(log)->InstanceID.value.str(); }

// The driver-log features of the NIC and FCoE discoveries.
int nic_driver_log(Catalogue_Build& build, const Function_View*) NRV_REQUIRES_DATA_LOCK {
  // Answers 1 when there is no adapter data, no NIC adapter, or the log is refused; answers 0 once
  // the log exists.
  if (!build.agent.m_pData || !build.agent.m_pData->hasNicAdapter()) return 1;
  NRV_LOG(NRV_DBG, "Found TAVO-NIC Adapter");
  return create_driver_log(build, Record_Log_Kind::kNicDriver, build.nic_driver) != nullptr ? 0 : 1;
}

int fc_driver_log(Catalogue_Build& build, const Function_View*) NRV_REQUIRES_DATA_LOCK {
  if (!build.agent.m_pData || !build.agent.m_pData->hasFcoeAdapter()) return 1;
  NRV_LOG(NRV_DBG, "Found FCoE-FC Adapter");
  return create_driver_log(build, Record_Log_Kind::kFcDriver, build.fcoe_driver) != nullptr ? 0 : 1;
}

// The comma operator runs both registrations while this constant is initialized, during static
// initialization of this file; the constant itself only holds true.
const bool kRegistered = (set_feature_builder(Feature::kNicDriverLog, nic_driver_log),
                          set_feature_builder(Feature::kFcDriverLog, fc_driver_log), true);

}  // namespace

// Driver prefixes are tried first, then the library prefix, so an unknown ID counts as a provider
// log; "NRV:TAVO FC Driver Record Log:h1" gives kFcDriver.
Record_Log_Kind record_log_kind(const std::string& instance_id) {
  for (const Driver_Log_Row& row : kDriverLogs)
    if (starts_with(instance_id, row.id_prefix)) return row.kind;
  return starts_with(instance_id, kLibraryLogPrefix) ? Record_Log_Kind::kLibrary : Record_Log_Kind::kProvider;
}

// Prefix plus host: kNicDriver with host "h1" gives "NRV:TAVO NIC Driver Record Log:h1", which
// record_log_kind maps back to kNicDriver.
std::string record_log_id(Record_Log_Kind kind, const std::string& host) {
  if (const Driver_Log_Row* row = driver_row(kind)) return row->id_prefix + host;
  return (kind == Record_Log_Kind::kLibrary ? kLibraryLogPrefix : kProviderLogPrefix) + host;
}

const char* driver_log_name(Record_Log_Kind kind) {
  const Driver_Log_Row* row = driver_row(kind);
  return row != nullptr ? row->name : "";
}

const char* driver_log_found(Record_Log_Kind kind) {
  const Driver_Log_Row* row = driver_row(kind);
  return row != nullptr ? row->found : "";
}

// Resolves the row's member pointer against the given agent; null for kinds without a driver row.
DeviceLog* driver_messages(ProviderAgent& agent, Record_Log_Kind kind) {
  const Driver_Log_Row* row = driver_row(kind);
  return row != nullptr ? &(agent.*row->messages) : nullptr;
}

// Does nothing for kinds without a driver row.
void switch_driver_log(ProviderAgent& agent, Record_Log_Kind kind, bool enable) {
  const Driver_Log_Row* row = driver_row(kind);
  if (row == nullptr) return;
  DeviceLog& messages = agent.*row->messages;
  // The lines are replaced, never added to: a full holder would take none
  // of the newest lines, and a partly filled one would hold some twice.
  messages.clear();
  messages.setEnabled(enable);
  // Only an enabled holder is refilled; a disabled one stays empty after the clear.
  if (enable) (agent.*row->read)();
}

// A refused log answers null and nothing else is made. A refused capabilities instance drops only
// its association, and a null driver drops the ProviderUseOfLog association.
Instance* create_driver_log(Catalogue_Build& build, Record_Log_Kind kind, Instance* driver) {
  const Driver_Log_Row* row = driver_row(kind);
  if (row == nullptr) return nullptr;
  ProviderAgent& agent = build.agent;
  const bool enabled = (agent.*row->messages).enabled();
  auto* log = NRVTAVO_RecordLog::create(true);
  log->InstanceID.set(record_log_id(kind, agent.m_HostName));
  log->Name.set(row->description);
  log->ElementName.set(row->description);
  log->Description.set(row->description);
  log->EnabledState.set(enabled ? 2 : 3);
  log->RequestedState.set(enabled ? 2 : 5);
  log->OperationalStatus.set({2});
  Instance* inserted = insert_instance(agent, log);
  if (inserted == nullptr) return nullptr;
  auto* capabilities = NRVTAVO_EnabledRecordLogCapabilities::create(true);
  // The NIC and FC capability texts have no "%s", so only the iSCSI capabilities' InstanceID
  // carries the host name.
  capabilities->InstanceID.set(format_text(row->capabilities, agent.m_HostName.c_str()));
  capabilities->RequestedStatesSupported.set({2, 3});
  const std::string id = instance_id(inserted);
  if (Instance* caps = insert_instance(agent, capabilities))
    associate<NRVTAVO_RecordLogCapabilities>(build, id + " : Logging capabilities", inserted, caps);
  if (driver != nullptr)
    associate<NRVTAVO_ProviderUseOfLog>(build, format_text("%s uses log : %s", row->name, id.c_str()), inserted,
                                        driver);
  return inserted;
}

bool create_record_logs(Catalogue_Build& build) {
  ProviderAgent& agent = build.agent;
  // Only the provider log's insert carries a failure message; a refused library log is allowed and
  // is skipped in the loop below.
  Instance* logs[2] = {insert_instance(agent, provider_log(agent.m_HostName),
                                       "Insert Failed : m_NRVTAVO_NRVTAVO_RecordLog_map"),
                       insert_instance(agent, library_log(agent.m_HostName))};
  if (logs[0] == nullptr) {
    NRV_LOG(NRV_CRIT, "Failed to allocate memory to create NRVTAVO_RecordLog");
    return false;
  }
  // The Record Log profile is registered before the check below, so it exists even when the build
  // stops there.
  Instance* profile = register_host_profile(build, Profile::kRecordLog);
  // Only checks that Profile Registration was made earlier in the build; nothing here creates it.
  if (find_profile(agent, Profile::kProfileRegistration) == nullptr) {
    NRV_LOG(NRV_CRIT, "Missing Profile Registration Profile instance");
    return false;
  }
  // One capabilities instance, with LogParamsSupported, is shared by the provider log and the
  // library log.
  auto* capabilities = NRVTAVO_EnabledRecordLogCapabilities::create(true);
  capabilities->InstanceID.set("NRVTAVO provider log capabilities");
  capabilities->RequestedStatesSupported.set({2, 3});
  capabilities->LogParamsSupported.set({2, 3});
  Instance* caps = insert_instance(agent, capabilities);
  if (build.provider_identity == nullptr) {
    NRV_LOG(NRV_CRIT, "Missing Provider Software Identity");
    return false;
  }
  // Each inserted log gets three associations: conformance to the Record Log profile, the shared
  // capabilities, and use by the provider's software identity.
  for (Instance* log : logs) {
    if (log == nullptr) continue;
    const std::string id = instance_id(log);
    associate<NRVTAVO_RecordLogConformsToProfile>(build, format_text("%s conformant to %s profile", id.c_str(),
                                                                     profile_row(Profile::kRecordLog).name),
                                                  profile, log);
    associate<NRVTAVO_RecordLogCapabilities>(build, id + " : Logging capabilities", log, caps);
    associate<NRVTAVO_ProviderUseOfLog>(build, format_text("%s uses log : %s", "Norvane CMPI TAVO Provider",
                                                           id.c_str()),
                                        log, build.provider_identity);
  }
  return true;
}

}  // namespace cimple
