/*
 * Modifies the iSCSI QoS limits of a port through serve_modify. The lambda needs at least one of
 * MaxBytesPerSecond and MaxIOsPerSecond, and it checks that ChangeableType is kept. It resolves
 * the port from the entry's Description, reads the adapter's current limits, overwrites only the
 * given ones and writes them back. It then reads the limits again into the entry and marks the
 * port and service setting associations pending, and fails when either marks nothing.
 */
#include "providers/NRVTAVO_ISCSIQOSData_Provider.h"

#include "access/NRV_MethodWrapper.h"
#include "providers/Iscsi_Setting_Write.h"
#include "providers/Service_Method.h"
#include "schema/NRVTAVO_PortISCSIQOSSettingData.h"
#include "schema/NRVTAVO_ServiceiSCSIQOSSettingData.h"

namespace cimple {

int NRVTAVO_ISCSIQOSData_Provider::modify_instance(const Instance* model, const Instance* instance) {
  using C = NRVTAVO_ISCSIQOSData;
  const Modify_Texts texts{"NRVTAVO_ISCSIQOSData_Provider::modify_instance()",
                           "NRVTAVO_ISCSIQOSData_Provider::modify_instance invalid parameter",
                           "Invalid instance of NRVTAVO_ISCSIQOSData Data"};
  return serve_modify<C>(model, instance, texts,
                         [](const Service_Lock& lock, C& entry, const Modify_Request<C>& request) -> int {
    const C& asked = request.values;
    // given tells whether the request carries that property; the numbers in values are read only
    // when it does.
    const bool bytes = request.given(&C::MaxBytesPerSecond);
    const bool ios = request.given(&C::MaxIOsPerSecond);
    if (bytes) NRV_LOG(NRV_DBG, "Input maxBytesPerSecond %d", asked.MaxBytesPerSecond.value);
    if (ios) NRV_LOG(NRV_DBG, "Input MaxIOsPerSecond %d", asked.MaxIOsPerSecond.value);
    if (!bytes && !ios) {
      NRV_LOG(NRV_ERR, "Error: No parameter specified");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    if (!changeable_kept(request, entry)) {
      NRV_LOG(NRV_ERR, "Error:Invalid Input parameter, Modifiable parameters are MaxBytesPerSecond and MaxIOsPerSecond");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    HBA_NAME port{};
    if (entry.Description.is_null() ||
        !port_of_device(entry.Description.value, "NRVTAVO_ISCSIQOSData::modify_instance", port))
      return MODIFY_INSTANCE_FAILED;
    // A limit the request leaves out keeps the value the adapter has.
    RM_QOS_LIMITS limits{};
    // A refusal here returns 104 before anything is written, so the adapter is left as it was.
    if (NRV_MethodWrapper::GetQosInfo(port, limits) != RM_STATUS_SUCCESS) return MODIFY_INSTANCE_FAILED;
    if (bytes) limits.maxBytesPerSecond = asked.MaxBytesPerSecond.value;
    if (ios) limits.maxIOsPerSecond = asked.MaxIOsPerSecond.value;
    if (NRV_MethodWrapper::SetQOSParams(port, limits) != RM_STATUS_SUCCESS) return MODIFY_INSTANCE_FAILED;
    // A failed read-back after a successful write is only logged: the adapter already has the new
    // limits, so the call goes on and can return 0 with the entry still showing the old values.
    if (NRV_MethodWrapper::GetQosInfo(port, limits) == RM_STATUS_SUCCESS) {
      entry.MaxBytesPerSecond.set(limits.maxBytesPerSecond);
      entry.MaxIOsPerSecond.set(limits.maxIOsPerSecond);
    } else {
      NRV_LOG(NRV_ERR, "Failed to get the modified iSCSI Qos Info for InstanceID %s", entry.InstanceID.value.c_str());
    }
    const size_t ports = mark_pending<NRVTAVO_PortISCSIQOSSettingData>(lock, &entry);
    const size_t services = mark_pending<NRVTAVO_ServiceiSCSIQOSSettingData>(lock, &entry);
    // Both counts must be non-zero; the limits have already reached the adapter, so a 104 here
    // does not undo the write.
    if (ports == 0 || services == 0) {
      NRV_LOG(NRV_ERR, "Failed to set the QoS Element setting data");
      return MODIFY_INSTANCE_FAILED;
    }
    NRV_LOG(NRV_DBG, "Successfully modified the QoS parameters");
    return MODIFY_INSTANCE_OK;
  });
}

}  // namespace cimple
