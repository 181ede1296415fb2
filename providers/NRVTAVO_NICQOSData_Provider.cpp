/*
 * Sets a NIC port's bandwidth limit through serve_modify. The lambda rejects a changed
 * ChangeableType or a missing Value and resolves the port from the InstanceID text after
 * "NRV:NICQOS:". It reads the adapter's QoS limits, replaces only maxBitsPerSecond and writes them
 * back, then reads them again so the entry shows what the adapter reports.
 */
#include "providers/NRVTAVO_NICQOSData_Provider.h"

#include <string>
#include <string_view>

#include "access/NRV_MethodWrapper.h"
#include "providers/Iscsi_Setting_Write.h"
#include "providers/Service_Method.h"

namespace cimple {

int NRVTAVO_NICQOSData_Provider::modify_instance(const Instance* model, const Instance* instance) {
  using C = NRVTAVO_NICQOSData;
  const Modify_Texts texts{"NRVTAVO_NICQOSData_Provider::modify_instance()",
                           "NRVTAVO_NICQOSData::modify_instance invalid parameter",
                           "Invalid instance of NRVTAVO_NICQOSData Data"};
  return serve_modify<C>(model, instance, texts, [](const Service_Lock&, C& entry, const Modify_Request<C>& request) {
    if (!changeable_kept(request, entry)) {
      NRV_LOG(NRV_ERR, "Error:Invalid Input parameter, Modifiable parameter is Value only");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    if (!request.given(&C::Value)) {
      NRV_LOG(NRV_ERR, "Error: No parameter specified");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    NRV_LOG(NRV_DBG, "Bandwidth as maxBitsPerSecond to be set  %d", request.values.Value.value);
    // The entry names its port after this prefix.
    const std::string_view id = entry.InstanceID.value.c_str();
    const std::string_view prefix = "NRV:NICQOS:";
    HBA_NAME port{};
    // An InstanceID without the prefix fails with 104 before any library call; substr on a shorter
    // id returns the shorter text, so the comparison does not throw.
    if (id.substr(0, prefix.size()) != prefix ||
        !port_of_device(String(std::string(id.substr(prefix.size()))), "NRVTAVO_NICQOSData", port))
      return MODIFY_INSTANCE_FAILED;
    // The port's iSCSI limits stay as the adapter has them.
    RM_QOS_LIMITS limits{};
    if (NRV_MethodWrapper::GetQosInfo(port, limits) != RM_STATUS_SUCCESS) return MODIFY_INSTANCE_FAILED;
    limits.maxBitsPerSecond = request.values.Value.value;
    if (NRV_MethodWrapper::SetQOSParams(port, limits) != RM_STATUS_SUCCESS) return MODIFY_INSTANCE_FAILED;
    // If the read-back fails, the write has still happened, so only a log line is left and 0 is
    // returned with the entry's old Value.
    if (NRV_MethodWrapper::GetQosInfo(port, limits) == RM_STATUS_SUCCESS)
      entry.Value.set(limits.maxBitsPerSecond);
    else
      NRV_LOG(NRV_ERR, "Failed to get the modified NIC Qos Info for InstanceID %s", entry.InstanceID.value.c_str());
    NRV_LOG(NRV_DBG, "Successfully modified the QoS parameters");
    return MODIFY_INSTANCE_OK;
  });
}

}  // namespace cimple
