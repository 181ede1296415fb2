/*
 * Writes the PFC throttle state of a port through serve_modify. The lambda accepts only "enable"
 * or "disable" in any case and resolves the port from ElementName. It calls SetPfcThrottle and, on
 * success, stores the text pfc_throttle_text gives for the new state.
 */
#include "providers/NRVTAVO_PFCThrottle_Provider.h"

#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_Fip.h"
#include "providers/Service_Method.h"

namespace cimple {

int NRVTAVO_PFCThrottle_Provider::modify_instance(const Instance* model, const Instance* instance) {
  using C = NRVTAVO_PFCThrottle;
  const Modify_Texts texts{"NRVTAVO_PFCThrottle_Provider::modify_instance()",
                           "NRVTAVO_PFCThrottle::modify_instance invalid parameter",
                           "Invalid instance of NRVTAVO_PFCThrottle Data"};
  return serve_modify<C>(model, instance, texts, [](const Service_Lock&, C& entry, const Modify_Request<C>& request) {
    NRV_LOG(NRV_DBG, "checking for PFCThrottle");
    // A missing PFCThrottle becomes the empty text, which matches neither word, so 102 is returned
    // before the port is resolved.
    const char* asked = request.given(&C::PFCThrottle) ? request.values.PFCThrottle.value.c_str() : "";
    const bool enable = equal_nocase(asked, "enable");
    if (!enable && !equal_nocase(asked, "disable")) {
      NRV_LOG(NRV_ERR, "Invalid PFCThrottle value %s", asked);
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    HBA_NAME port{};
    if (entry.ElementName.null || !port_of_device(entry.ElementName.value, "NRVTAVO_PFCThrottle", port))
      return MODIFY_INSTANCE_FAILED;
    NRV_LOG(NRV_DBG, enable ? "Setting PFCThrottle to enable" : "Setting PFCThrottle to disable");
    if (NRV_MethodWrapper::SetPfcThrottle(port, enable) != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "NRV_MethodWrapper::SetPfcThrottle failed");
      return MODIFY_INSTANCE_FAILED;
    }
    NRV_LOG(NRV_DBG, "NRV_MethodWrapper::SetPfcThrottle succeded");
    entry.PFCThrottle.set(pfc_throttle_text(enable));
    return MODIFY_INSTANCE_OK;
  });
}

}  // namespace cimple
