/*
 * Handles modify of iSCSI boot data through serve_modify. The port comes from the text after the
 * last ':' of the entry's InstanceID, and Value must be given and be 0 or 1. The entry takes the
 * new value only after SetiSCSIBoot succeeds.
 */
#include "providers/NRVTAVO_ISCSIBootData_Provider.h"

#include <string>

#include "access/NRV_MethodWrapper.h"
#include "providers/Iscsi_Setting_Write.h"
#include "providers/Service_Method.h"

namespace cimple {

int NRVTAVO_ISCSIBootData_Provider::modify_instance(const Instance* model, const Instance* instance) {
  using C = NRVTAVO_ISCSIBootData;
  const Modify_Texts texts{"NRVTAVO_ISCSIBootData_Provider::modify_instance()",
                           "NRVTAVO_ISCSIBootData_Provider::modify_instance invalid parameter",
                           "Invalid instance of NRVTAVO_ISCSIBootData "};
  return serve_modify<C>(model, instance, texts,
                         [](const Service_Lock&, C& entry, const Modify_Request<C>& request) -> int {
    const C& asked = request.values;
    const bool given = request.given(&C::Value);
    const std::string id = entry.InstanceID.value.str();
    // With no ':', rfind returns npos and npos + 1 wraps to 0, so the whole id is used; for
    // example, "a:b:c" gives "c".
    const std::string port_id = id.substr(id.rfind(':') + 1);
    NRV_LOG(NRV_ERR, "Given Boot State for MAC Address: %s, %d ", port_id.c_str(),
            given ? static_cast<int>(asked.Value.value) : -1);
    // Any value above 1 is refused before the port is resolved, so a value of 2 never reaches the
    // library.
    if (!given || asked.Value.value > 1) {
      NRV_LOG(NRV_ERR, "Error: No parameter specified");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    HBA_NAME port{};
    if (!port_of_device(String(port_id), "NRVTAVO_ISCSIBootData::modify_instance", port)) return MODIFY_INSTANCE_FAILED;
    if (const RM_STATUS status = NRV_MethodWrapper::SetiSCSIBoot(port, asked.Value.value); status != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "RM Error for modifying the iSCSI Boot Status: %d", static_cast<int>(status));
      return MODIFY_INSTANCE_FAILED;
    }
    entry.Value.set(asked.Value.value);
    NRV_LOG(NRV_DBG, "Successfully modified the iSCSI Boot Status");
    return MODIFY_INSTANCE_OK;
  });
}

}  // namespace cimple
