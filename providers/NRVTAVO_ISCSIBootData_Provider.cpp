#include "providers/NRVTAVO_ISCSIBootData_Provider.h"

#include <string>

#include "access/NRV_MethodWrapper.h"
#include "providers/Iscsi_Setting_Write.h"

namespace cimple {

int NRVTAVO_ISCSIBootData_Provider::modify_instance(const Instance*, const Instance* instance) {
  using Data = NRVTAVO_ISCSIBootData;
  const Service_Lock lock;
  NRV_LOG(NRV_DBG, "NRVTAVO_ISCSIBootData_Provider::modify_instance()");
  // A path that names no entry is refused: answering success would report a
  // change that was never made.
  auto* entry = setting_entry<Data>(lock, instance, "Invalid instance of NRVTAVO_ISCSIBootData ");
  if (entry == nullptr) return MODIFY_INSTANCE_FAILED;
  const auto& asked = *static_cast<const Data*>(instance);
  const std::string id = entry->InstanceID.value.str();
  const std::string port_id = id.substr(id.rfind(':') + 1);
  NRV_LOG(NRV_ERR, "Given Boot State for MAC Address: %s, %d ", port_id.c_str(),
          asked.Value.is_null() ? -1 : static_cast<int>(asked.Value.value));
  if (asked.Value.is_null() || asked.Value.value > 1) {
    NRV_LOG(NRV_ERR, "Error: No parameter specified");
    return MODIFY_INSTANCE_INVALID_PARAMETER;
  }
  HBA_NAME port{};
  if (!port_of_device(String(port_id), "NRVTAVO_ISCSIBootData::modify_instance", port)) return MODIFY_INSTANCE_FAILED;
  if (const RM_STATUS status = NRV_MethodWrapper::SetiSCSIBoot(port, asked.Value.value); status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "RM Error for modifying the iSCSI Boot Status: %d", static_cast<int>(status));
    return MODIFY_INSTANCE_FAILED;
  }
  entry->Value.set(asked.Value.value);
  NRV_LOG(NRV_DBG, "Successfully modified the iSCSI Boot Status");
  return MODIFY_INSTANCE_OK;
}

}  // namespace cimple
