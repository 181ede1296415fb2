/*
 * Exposes ClearLog on the diagnostics log. serve_method checks the path and takes the service
 * lock, and the callback clears the records through the agent.
 */
#include "providers/NRVTAVO_DiagnosticsLog_Provider.h"

#include "agent/Diagnostic_Records.h"
#include "providers/Service_Method.h"

namespace cimple {

using Provider = NRVTAVO_DiagnosticsLog_Provider;

std::span<const Method_Entry<Provider>> Provider::methods() {
  return service_methods<Provider, NRVTAVO_DiagnosticsLog>({{"ClearLog", &Provider::ClearLog}});
}

int Provider::ClearLog(const Instance* self, Instance* call) {
  using Call = NRVTAVO_DiagnosticsLog_ClearLog_method;
  return serve_method<NRVTAVO_DiagnosticsLog, Call>(
      self, call, {"nrvcimNIC CDM Clear log", "Invalid instance of Diagnostic Log"},
      [](const Service_Lock& lock, Call&) -> uint32 {
        // The call takes no parameters and reports done once the log is cleared.
        clear_diagnostic_log(lock.agent());
        NRV_LOG(NRV_DBG, "Exiting the NIC CDM Clear log");
        return kMethodDone;
      });
}

}  // namespace cimple
