/*
 * Serves the record-log methods SetLogParams, ClearLog and RequestStateChange through serve_log,
 * which wraps serve_method and lets a body replace the overall answer. Each method works out the
 * log's kind from its InstanceID. Driver logs are passed to the driver-log helpers, the library
 * log goes to the management library's trace level, and the provider log goes to the CLogger
 * singleton. The catalogue entry is updated only after the underlying change succeeded.
 */
#include "providers/NRVTAVO_RecordLog_Provider.h"

#include <optional>
#include <string>

#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_RecordLogs.h"
#include "agent/ProviderAgent.h"
#include "logging/CLogger.h"
#include "logging/DeviceLog.h"
#include "logging/NRV_LogDataFile.h"
#include "logging/NRV_TracePath.h"
#include "providers/Service_Method.h"

namespace cimple {

namespace {

using Log = NRVTAVO_RecordLog;
// Base added to a library status to form a method return value, so status 3 becomes 40003.
constexpr uint32 kLibraryFailed = 40000;
constexpr HBA_UINT32 kLibraryTraceMask = 106;
constexpr uint16 kEnabled = 2;
constexpr uint16 kDisabled = 3;
constexpr uint16 kStopped = 10;  // OperationalStatus of a log switched off

Record_Log_Kind kind_of(const Service_Lock& lock, const Instance* self) {
  return record_log_kind(lock.find<Log>(self)->InstanceID.value.str());
}

// Runs a method of the record log `self` names; the body may set the call's
// status (a method the log does not support), which then replaces success.
template <class Call, class Body>
int serve_log(const Instance* self, Instance* call, const char* entry, Body&& body) {
  int status = INVOKE_METHOD_OK;
  const int ran = serve_method<Log, Call>(self, call, {entry, "Invalid instance of Record Log"},
                                          [&](const Service_Lock& lock, Call& c) -> uint32 {
                                            return body(lock, *lock.find<Log>(self), c, status);
                                          });
  // A status set by the body wins over serve_method's result; otherwise serve_method's result
  // stands.
  return status != INVOKE_METHOD_OK ? status : ran;
}

bool empty_text(const Property<String>& text) { return text.null || text.value.size() == 0; }

// The library's trace level for a log level 0..6.
HBA_UINT32 library_level(uint16 level) {
  static constexpr HBA_UINT32 kLevels[] = {0, 2, 4, 3, 5, 6, 1};
  return kLevels[level];
}

// The library log accepts no trace path at all. Level has no lower check because it is unsigned,
// so 0 is valid here.
uint32 set_library_params(Log& log, const NRVTAVO_RecordLog_SetLogParams_method& c) {
  if (!empty_text(c.TracePath) || c.LogLevel.null || c.LogLevel.value > 6) {
    NRV_LOG(NRV_ERR, "Either Log level provided is out of range or Tracepath is set");
    return kInvalidParameter;
  }
  const RM_STATUS status = NRV_MethodWrapper::SetTIROTraceLevel(kLibraryTraceMask, library_level(c.LogLevel.value));
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "NRVTAVO_RecordLog_Provider::SetTIROTraceLevel failed");
    // The library's status is folded into the method's return value.
    return kLibraryFailed + status;
  }
  NRV_LOG(NRV_DBG, "NRVTAVO_RecordLog_Provider::SetTIROTraceLevel succesful");
  log.LogLevel.set(c.LogLevel.value);
  return kMethodDone;
}

// Validation comes first and the logger is touched only after level and mode both pass, so a bad
// request changes nothing.
uint32 set_provider_params(Log& log, const NRVTAVO_RecordLog_SetLogParams_method& c) {
  if (c.LogLevel.null || c.LogLevel.value < 1 || c.LogLevel.value > 5) {
    NRV_LOG(NRV_ERR, "Log level provided is out of range");
    return kInvalidParameter;
  }
  if (c.LogMode.null || c.LogMode.value < 1 || c.LogMode.value > 4) {
    NRV_LOG(NRV_ERR, "Log mode provided is out of range");
    return kInvalidParameter;
  }
  CLogger& logger = CLogger::instance();
  const std::string asked = empty_text(c.TracePath) ? std::string() : c.TracePath.value.str();
  // A path is applied only in a mode that writes a file; otherwise a given path is ignored without
  // error. A rejected path refuses the whole call before level or mode change.
  if (nrv_mode_writes_file(c.LogMode.value) && !asked.empty()) {
    // The module runs as root: a client names only a file of its log directory.
    const std::optional<std::string> path = client_trace_path(asked);
    if (!path || logger.setTracePath(*path) != 0) {
      NRV_LOG(NRV_ERR, "Setting the trace path failed");
      return kInvalidParameter;
    }
  }
  NRV_LOG(NRV_CRIT, "Changing the record log parameters %d-%d-%s", c.LogLevel.value, c.LogMode.value, asked.c_str());
  logger.setLevel(c.LogLevel.value);
  logger.setMode(c.LogMode.value);
  // The entry shows the logger's path after the change, not the client's text, which may have been
  // resolved differently or left unchanged.
  const std::string path = logger.tracePath();
  NRV_LOG(NRV_DBG, "Setting path as %s", path.c_str());
  if (path.empty())
    log.TracePath.set_null();
  else
    log.TracePath.set(path);
  log.LogLevel.set(c.LogLevel.value);
  log.LogMode.set(c.LogMode.value);
  // Saved after level, mode and path are set, so the saved configuration holds all three.
  logger.writeConfigDataFile();
  return kMethodDone;
}

// Enabling a logger that has no trace path points it at the fault-data file, so enabled logging
// always has a destination.
void switch_provider_log(bool enable) {
  CLogger& logger = CLogger::instance();
  if (!enable) {
    NRV_LOG(NRV_WARN, "Logs disabled");
    logger.disable();
    return;
  }
  logger.enable();
  if (logger.tracePath().empty()) {
    logger.setTracePath(nrv_fault_data_file());
    NRV_LOG(NRV_DBG,
            "The tracepath has not been set yet. Until the tracepath is set, FFDC will be used to log messages.");
  }
}

}  // namespace

using Provider = NRVTAVO_RecordLog_Provider;

// Binds each CIM method name to its member function for method dispatch.
std::span<const Method_Entry<Provider>> Provider::methods() {
  return service_methods<Provider, Log>({{"SetLogParams", &Provider::SetLogParams},
                                         {"ClearLog", &Provider::ClearLog},
                                         {"RequestStateChange", &Provider::RequestStateChange}});
}

int Provider::SetLogParams(const Instance* self, Instance* call) {
  using Call = NRVTAVO_RecordLog_SetLogParams_method;
  return serve_log<Call>(self, call, nullptr, [](const Service_Lock&, Log& log, Call& c, int& status) -> uint32 {
    const Record_Log_Kind kind = record_log_kind(log.InstanceID.value.str());
    // For driver logs the body returns kMethodDone but sets INVOKE_METHOD_UNSUPPORTED, which
    // serve_log then returns instead.
    if (is_driver_log(kind)) {
      NRV_LOG(NRV_ERR, "SetLogParams is not supported for Driver Record(%s) Log Instance", driver_log_name(kind));
      status = INVOKE_METHOD_UNSUPPORTED;
      return kMethodDone;
    }
    return kind == Record_Log_Kind::kLibrary ? set_library_params(log, c) : set_provider_params(log, c);
  });
}

int Provider::ClearLog(const Instance* self, Instance* call) {
  using Call = NRVTAVO_RecordLog_ClearLog_method;
  // The log is looked up again through `self` rather than taken from the body's argument.
  return serve_log<Call>(self, call, nullptr, [self](const Service_Lock& lock, Log&, Call&, int&) -> uint32 {
    const Record_Log_Kind kind = kind_of(lock, self);
    if (DeviceLog* messages = driver_messages(lock.agent(), kind)) {
      NRV_LOG(NRV_DBG, "%s", driver_log_found(kind));
      messages->clear();
      return kMethodDone;
    }
    // Said before the records go, so the cleared log starts empty.
    NRV_LOG(NRV_WARN, "Cleared all the logs");
    // Not a driver log: the agent's own CIM log records are cleared.
    lock.agent().m_CIMLogger.clear();
    return kMethodDone;
  });
}

int Provider::RequestStateChange(const Instance* self, Instance* call) {
  using Call = NRVTAVO_RecordLog_RequestStateChange_method;
  return serve_log<Call>(self, call, nullptr, [](const Service_Lock& lock, Log& log, Call& c, int&) -> uint32 {
    // Only 2 (enable) and 3 (disable) are accepted; null or any other value changes nothing.
    if (c.RequestedState.null || (c.RequestedState.value != kEnabled && c.RequestedState.value != kDisabled)) {
      NRV_LOG(NRV_ERR, "Invalid input");
      return kInvalidParameter;
    }
    const bool enable = c.RequestedState.value == kEnabled;
    const Record_Log_Kind kind = record_log_kind(log.InstanceID.value.str());
    // The library log switches nothing underneath; only its catalogue state fields change.
    if (is_driver_log(kind))
      switch_driver_log(lock.agent(), kind, enable);
    else if (kind == Record_Log_Kind::kProvider)
      switch_provider_log(enable);
    log.EnabledState.set(c.RequestedState.value);
    log.RequestedState.set(c.RequestedState.value);
    // An enabled log reports 2 and a disabled one kStopped.
    log.OperationalStatus.set({enable ? uint16{2} : kStopped});
    return kMethodDone;
  });
}

}  // namespace cimple
