/*
 * Changes a port's iSNS server through serve_modify. The lambda needs at least one of IPAddress,
 * TCPPort and Enable, and it checks ChangeableType, a given address with ipv4_address and a given
 * port with tcp_port_valid. It resolves the port from InitPortMACAddress. Fields left out take the
 * entry's values. If address and port are unchanged, only the enable state is written; otherwise
 * the new server is written with UpdateiSNSServer and the old one deleted. The iSNS classes are
 * then rebuilt from the agent held by the same lock.
 */
#include "providers/NRVTAVO_ISCSIiSNSData_Provider.h"

#include <string>

#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_IscsiSettings.h"
#include "providers/Iscsi_Request.h"
#include "providers/Iscsi_Setting_Write.h"
#include "providers/Service_Method.h"

namespace cimple {

int NRVTAVO_ISCSIiSNSData_Provider::modify_instance(const Instance* model, const Instance* instance) {
  using C = NRVTAVO_ISCSIiSNSData;
  const Modify_Texts texts{"NRVTAVO_ISCSIiSNSData_Provider::modify_instance()",
                           "NRVTAVO_ISCSIiSNSData_Provider::modify_instance invalid parameter",
                           "Invalid instance of NRVTAVO_ISCSIiSNSData"};
  return serve_modify<C>(model, instance, texts,
                         [](const Service_Lock& lock, C& entry, const Modify_Request<C>& request) -> int {
    const C& asked = request.values;
    const bool new_address = request.given(&C::IPAddress);
    const bool new_port = request.given(&C::TCPPort);
    const bool new_enable = request.given(&C::Enable);
    if (new_address) NRV_LOG(NRV_DBG, "Input IPAddress %s", asked.IPAddress.value.c_str());
    if (new_port) NRV_LOG(NRV_DBG, "Input TCPPort %d", asked.TCPPort.value);
    if (new_enable) NRV_LOG(NRV_DBG, "Input Enable %d", asked.Enable.value);
    if (!new_address && !new_port && !new_enable) {
      NRV_LOG(NRV_ERR, "Error: No parameter specified");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    if (!changeable_kept(request, entry) || (new_address && !ipv4_address(asked.IPAddress)) ||
        (new_port && !tcp_port_valid(asked.TCPPort))) {
      NRV_LOG(NRV_ERR, "Error:Invalid Input parameter, Modifiable parameters are IPAddress and TCPPort");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    HBA_NAME port{};
    if (entry.InitPortMACAddress.is_null() ||
        !port_of_device(entry.InitPortMACAddress.value, "NRVTAVO_ISCSIiSNSData::modify_instance", port))
      return MODIFY_INSTANCE_FAILED;
    const std::string old_address = entry.IPAddress.value.str();
    // The entry's and the request's ports are cast to HBA_UINT16 for the library calls.
    const auto old_port = static_cast<HBA_UINT16>(entry.TCPPort.value);
    const std::string address = new_address ? asked.IPAddress.value.str() : old_address;
    const auto tcp = new_port ? static_cast<HBA_UINT16>(asked.TCPPort.value) : old_port;
    const HBA_UINT32 enable = new_enable ? asked.Enable.value : entry.Enable.value;
    // The new server replaces the old one: a port keeps one server, so its
    // iSNS data survives the next rebuild.
    RM_STATUS status = RM_STATUS_SUCCESS;
    // Example: a request giving only Enable=0 keeps the address and port equal, so only
    // SetiSNSState is called and no server is removed.
    if (address == old_address && tcp == old_port) {
      status = NRV_MethodWrapper::SetiSNSState(port, enable);
    } else {
      status = NRV_MethodWrapper::UpdateiSNSServer(port, address, tcp, enable);
      // The old server is deleted only after the new one is accepted; if the delete is refused,
      // 104 is returned although the new server is already on the adapter.
      if (status == RM_STATUS_SUCCESS) status = NRV_MethodWrapper::DeleteiSNSServer(port, old_address, old_port);
    }
    if (status != RM_STATUS_SUCCESS) return MODIFY_INSTANCE_FAILED;
    // The entry is not updated field by field; the catalogue's iSNS classes are made again by
    // rebuild_isns, and any non-zero result gives 104 after the adapter has already changed.
    if (rebuild_isns(lock.agent()) != 0) {
      NRV_LOG(NRV_ERR, "Failed to update the iSCSI ISNS classes");
      return MODIFY_INSTANCE_FAILED;
    }
    NRV_LOG(NRV_DBG, "Successfully modified the iSNS ISCSI Data parameters");
    return MODIFY_INSTANCE_OK;
  });
}

}  // namespace cimple
