/*
 * Builds the NIC setting service for the catalogue. create_nic_setting_service inserts one service
 * hosted on build.host and then walks every Ethernet port already in m_NRVTAVO_EthernetPort_map.
 * For each port it adds network-boot data through publish_setting, QoS data only when
 * make_qos_data yields one, and an affects-port association. The first refused insert ends the
 * walk with kNicInsertFailed. Finally the service is tied to build.nic_driver when the data layer
 * lists a NIC adapter, and every step expects the data lock held.
 */
#include "agent/Catalogue_NIC_Settings.h"

#include "access/NRV_MethodWrapper.h"
#include "agent/Association_Builder.h"
#include "agent/Catalogue_Features.h"
#include "agent/Catalogue_Services.h"
#include "agent/ProviderAgent.h"
#include "data/NRV_Data.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

// Returned for any refused insert or association; ports handled before the refusal keep what was
// inserted for them.
constexpr int kNicInsertFailed = 32769;

// Inserts one port's setting data with its port and service associations
// (IsNext 1; with `fixed`, also IsDefault 0 and IsPending 0); false when an
// insert was refused.
template <class Port_Link, class Service_Link, class D>
bool publish_setting(Catalogue_Build& build, D* data, const Instance* port, const Instance* service, bool fixed)
    NRV_REQUIRES_DATA_LOCK {
  // One setting object is linked both to the port and to the service; a null service-side result
  // is what signals a refused insert.
  const auto [by_port, by_service] = insert_linked<Port_Link, Service_Link>(build, data, port, service);
  if (by_service == nullptr) return false;
  by_port->IsNext.set(1);
  by_service->IsNext.set(1);
  // Boot data passes fixed true, so both of its links also get IsDefault 0 and IsPending 0; QoS
  // links only get IsNext 1.
  if (fixed) {
    by_port->IsDefault.set(0);
    by_port->IsPending.set(0);
    by_service->IsDefault.set(0);
    by_service->IsPending.set(0);
  }
  return true;
}

// The boot data is returned even when the handle or the boot parameters cannot be read;
// BootMethod, Value and AvailableMethods then stay unset, and the caller still publishes it.
NRVTAVO_NICNetworkBootData* make_boot_data(const std::string& device_id) {
  auto* boot = NRVTAVO_NICNetworkBootData::create(true);
  boot->InstanceID.set("NRV:NICNetworkboot:" + device_id);
  boot->ElementName.set(boot->InstanceID.value);
  boot->ChangeableType.set(2);
  HBA_NAME handle{};
  if (!port_handle(device_id, handle, "NRVTAVO_NICSettingServiceProfile::Id2HBAName failed",
                   "NRVTAVO_NICSettingServiceProfile::str2HBAName failed"))
    return boot;
  HBA_UINT32 method = 0, state = 0;
  bool both = false;
  const RM_STATUS status = NRV_MethodWrapper::GetNICNetworkBootParams(handle, method, both, state);
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_DBG, "NRVTAVO_NICSettingServiceProfile::GetNICNetworkBootParams failed %d", static_cast<int>(status));
    return boot;
  }
  NRV_LOG(NRV_DBG, "NRVTAVO_NICSettingServiceProfile::Boot State %u", static_cast<unsigned>(state));
  boot->BootMethod.set(boot_method_text(method));
  boot->Value.set(state);
  // `both` true offers "PXE,iBFT"; otherwise only PXE is listed, whatever BootMethod reads.
  boot->AvailableMethods.set(both ? "PXE,iBFT" : "PXE");
  return boot;
}

// The port's QoS data, or null when its limits cannot be read.
NRVTAVO_NICQOSData* make_qos_data(const std::string& device_id) {
  HBA_NAME handle{};
  RM_QOS_LIMITS limits{};
  // For DeviceID D the id is "NRV:NICQOS:D"; it is built before the checks so the failure message
  // can name it.
  const std::string id = "NRV:NICQOS:" + device_id;
  // string2HBAName must answer exactly 1; any other answer, like a failed GetQosInfo, drops this
  // port's QoS data without failing the build.
  if (string2HBAName(&handle, device_id.c_str()) != 1 ||
      NRV_MethodWrapper::GetQosInfo(handle, limits) != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_DBG, "Failed to get the NIC Qos Info for InstanceID %s", id.c_str());
    return nullptr;
  }
  auto* qos = NRVTAVO_NICQOSData::create(true);
  qos->InstanceID.set(id);
  qos->ElementName.set(id);
  qos->ParameterName.set("QOS");
  qos->ChangeableType.set(2);
  qos->Value.set(limits.maxBitsPerSecond);
  return qos;
}

NRVTAVO_NICSettingService* make_service(const Catalogue_Build& build) {
  auto* service = NRVTAVO_NICSettingService::create(true);
  const Host_Keys host = host_keys(build);
  service->SystemCreationClassName.set(host.creation_class_name);
  service->SystemName.set(host.name);
  service->CreationClassName.set("NRVTAVO_NICSettingService");
  service->Name.set("NRV:NIC Setting Service");
  service->Description.set("Norvane NIC Setting Service");
  service->ElementName.set("Norvane NIC Setting Service");
  return service;
}

// Runs during static initialisation, so the feature table holds this builder before any catalogue
// build runs.
const bool kRegistered = (set_feature_builder(Feature::kNicSettingService, create_nic_setting_service), true);

}  // namespace

const char* boot_method_text(HBA_UINT32 code) {
  switch (code) {
    case RM_NETBOOT_PXE: return "PXE";
    case RM_NETBOOT_IBFT: return "iBFT";
    case RM_NETBOOT_NONE: return "None";
    default: return "Not Applicable";
  }
}

int create_nic_setting_service(Catalogue_Build& build, const Function_View*) {
  NRV_LOG(NRV_DBG, "Enter CreateNICSettingServiceClasses");
  ProviderAgent& agent = build.agent;
  Instance* service =
      insert_instance(agent, make_service(build), "Insert Failed : m_NRVTAVO_NICSettingService_map::getInstance()._map");
  // A refused service ends the build before any port is visited, so no port gets setting data.
  if (service == nullptr) return kNicInsertFailed;
  if (associate<NRVTAVO_HostedNICSettingService>(build, "NIC Setting Service", build.host, service) == nullptr)
    return kNicInsertFailed;
  const Instance_Map& ports = agent.m_NRVTAVO_EthernetPort_map;
  for (size_t p = 0; p < ports.size(); ++p) {
    const auto* port = static_cast<const NRVTAVO_EthernetPort*>(ports[p]);
    const std::string device_id = port->DeviceID.value.c_str();
    if (!publish_setting<NRVTAVO_PortNICNetworkBootSettingData, NRVTAVO_ServiceNICNetworkBootSettingData>(
            build, make_boot_data(device_id), port, service, true))
      return kNicInsertFailed;
    // A port whose QoS limits cannot be read is not an error; it simply gets no QoS data.
    NRVTAVO_NICQOSData* qos = make_qos_data(device_id);
    if (qos != nullptr && !publish_setting<NRVTAVO_PortNICQOSSettingData, NRVTAVO_ServiceNICQOSSettingData>(
                              build, qos, port, service, false))
      return kNicInsertFailed;
    if (associate<NRVTAVO_NICSettingServiceAffectsPort>(build, device_id, port, service) == nullptr)
      return kNicInsertFailed;
    NRV_LOG(NRV_DBG, "Insert successful into m_NRVTAVO_NICSettingServiceAffectsPort_map");
  }
  // Every NIC adapter runs the one NIC driver: the service affects it once.
  bool has_nic = false;
  if (agent.m_pData) {
    // Any adapter of kNICAdapterType sets has_nic; when m_pData is null, no driver association is
    // attempted.
    for (const auto& adapter : agent.m_pData->getAdapters()) {
      if (adapter->getAdapterType() == kNICAdapterType) has_nic = true;
      else NRV_LOG(NRV_DBG, "Skippping Adapter [%s] since it is not an NIC Adapter", adapter->getAdapterName().c_str());
    }
  }
  // A missing driver instance is logged at NRV_CRIT but does not fail the build, which still
  // answers 0.
  if (has_nic && build.nic_driver == nullptr)
    NRV_LOG(NRV_CRIT, "Did not find the corresponding Driver Identity Instance for this EthernetPort Instance");
  if (has_nic && build.nic_driver != nullptr &&
      associate<NRVTAVO_NICSettingServiceAffectsDriver>(build, "NIC driver", build.nic_driver, service) == nullptr)
    return kNicInsertFailed;
  NRV_LOG(NRV_DBG, "Exit CreateNICSettingServiceClasses");
  return 0;
}

}  // namespace cimple
