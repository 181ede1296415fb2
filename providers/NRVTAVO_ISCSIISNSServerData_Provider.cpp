/*
 * Adds and removes iSNS servers on a port. Each change goes to the library first, and then
 * rebuild_isns regenerates the catalogue's iSNS classes while the Service_Lock is held. A library
 * refusal leaves the catalogue untouched. A rebuild failure still fails the call, even though the
 * library change has already happened.
 */
#include "providers/NRVTAVO_ISCSIISNSServerData_Provider.h"

#include <string>

#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_Build.h"
#include "agent/Catalogue_IscsiSettings.h"
#include "providers/Iscsi_Request.h"
#include "providers/Iscsi_Setting_Write.h"

namespace cimple {

namespace {
using Server = NRVTAVO_ISCSIISNSServerData;
}  // namespace

int NRVTAVO_ISCSIISNSServerData_Provider::create_instance(Instance* instance) {
  const Service_Lock lock;
  NRV_LOG(NRV_DBG, "NRVTAVO_ISCSIISNSServerData_Provider::create_instance()");
  // Anything that is not an NRVTAVO_ISCSIISNSServerData instance is refused before its fields are
  // read.
  if (instance == nullptr || instance->meta_class != &Server::static_meta_class) return CREATE_INSTANCE_INVALID_PARAMETER;
  auto& asked = *static_cast<Server*>(instance);
  // The client may not choose ChangeableType; giving it at all refuses the request.
  if (!asked.ChangeableType.is_null()) {
    NRV_LOG(NRV_ERR, "Err:Invalid Input parameter, The valid parameters are IPAddress and TCPPort");
    return CREATE_INSTANCE_INVALID_PARAMETER;
  }
  HBA_NAME port{};
  if (!ipv4_address(asked.IPAddress) || !tcp_port_valid(asked.TCPPort) ||
      !port_identifier(asked.InitPortMACAddress, port)) {
    NRV_LOG(NRV_ERR, "Err:Input parameters missing");
    return CREATE_INSTANCE_INVALID_PARAMETER;
  }
  const std::string address = asked.IPAddress.value.str();
  // The final argument 1 adds the server enabled.
  if (NRV_MethodWrapper::UpdateiSNSServer(port, address, static_cast<HBA_UINT16>(asked.TCPPort.value), 1) !=
      RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "Failed to add iSNS Server Data for the mentioned IPAddress %s ", address.c_str());
    return CREATE_INSTANCE_FAILED;
  }
  if (rebuild_isns(lock.agent()) != 0) {
    NRV_LOG(NRV_ERR, "Failed to update the iSCSI ISNS classes after addition");
    return CREATE_INSTANCE_FAILED;
  }
  // The path the client gets back is the catalogue's.
  asked.InstanceID.set(format_text("NRV:ISCSI iSNS Server:%s:%s", asked.InitPortMACAddress.value.c_str(),
                                   address.c_str()));
  NRV_LOG(NRV_DBG, "Successfully modified the iSNS ISCSI Data parameters");
  return CREATE_INSTANCE_OK;
}

int NRVTAVO_ISCSIISNSServerData_Provider::delete_instance(const Instance* instance) {
  const Service_Lock lock;
  NRV_LOG(NRV_DBG, "NRVTAVO_ISCSIISNSServerData_Provider::delete_instance()");
  const auto* entry = setting_entry<Server>(lock, instance, "Invalid instance of NRVTAVO_ISCSIISNSServerData");
  if (entry == nullptr) return DELETE_INSTANCE_NOT_FOUND;
  // The address is copied into a std::string because the entry is gone once rebuild_isns runs, and
  // the address is still needed for the last log line.
  const std::string address = entry->IPAddress.value.str();
  HBA_NAME port{};
  // The three steps short-circuit: a null or unresolvable port never reaches DeleteiSNSServer. All
  // three failures share one message and one status.
  if (entry->InitPortMACAddress.is_null() ||
      !port_of_device(entry->InitPortMACAddress.value, "NRVTAVO_ISCSIISNSServerData::delete_instance", port) ||
      NRV_MethodWrapper::DeleteiSNSServer(port, address, static_cast<HBA_UINT16>(entry->TCPPort.value)) !=
          RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "Failed to delete the iSNS Server Data for the mentioned IPAddress %s ", address.c_str());
    return DELETE_INSTANCE_FAILED;
  }
  // The entry goes with the rebuild: nothing of it is used after this.
  if (rebuild_isns(lock.agent()) != 0) {
    NRV_LOG(NRV_ERR, "Failed to update the iSCSI ISNS classes");
    return DELETE_INSTANCE_FAILED;
  }
  NRV_LOG(NRV_DBG, "Successfully deleted the iSNS Server Data for the IPAddress %s ", address.c_str());
  return DELETE_INSTANCE_OK;
}

}  // namespace cimple
