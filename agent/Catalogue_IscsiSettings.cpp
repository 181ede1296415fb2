/*
 * Builds the iSCSI setting service and its setting data from adapter queries made through each
 * port's HBA handle. For every Ethernet port named "iscsi", it publishes the boot state and QoS
 * limits, tied to the port. The initiator properties and login options are tied to the iSCSI
 * driver identity. Every item is also tied to the service, and the associations are flagged as
 * next. The iSNS server data is a separate pass with its own clearing, so rebuild_isns can redo it
 * alone against the existing service and driver. The file also maps AuthMethod codes to text and
 * back.
 */
#include "agent/Catalogue_IscsiSettings.h"

#include <strings.h>

#include "access/NRV_MethodWrapper.h"
#include "access/NRV_WrapperCall.h"
#include "agent/Association_Builder.h"
#include "agent/Catalogue_Function.h"
#include "agent/Catalogue_Services.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

// Returned by build_iscsi_settings and rebuild_isns whenever they stop without building.
constexpr uint32 kCatalogueFailure = 32769;
// The index of each name is its AuthMethod code; auth_method_name and auth_method_code both depend
// on this order.
constexpr const char* kAuthNames[] = {"None", "One-Way CHAP", "Mutual CHAP"};

// The clearing of the adapter catalogue leaves these maps to this unit.
template <class... C>
void clear_maps(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK {
  (agent_map<C>(agent).clear(), ...);
}

// The iSNS classes are not in this list: isns_part clears them itself.
void clear_settings(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK {
  clear_maps<NRVTAVO_iSCSISettingService, NRVTAVO_HostediSCSISettingService, NRVTAVO_ISCSISettingServiceAffectsDriver,
             NRVTAVO_ISCSISettingServiceAffectsPort, NRVTAVO_ISCSIInitiatorLoginOptionData,
             NRVTAVO_DriverISCSIInitiatorLoginOptionsSettingData,
             NRVTAVO_ServiceiSCSIInitiatorLoginOptionsSettingData, NRVTAVO_ISCSIInitiatorPropertiesData,
             NRVTAVO_DriverISCSIInitiatorPropertiesSettingData, NRVTAVO_ServiceiSCSIInitiatorPropertiesSettingData,
             NRVTAVO_ISCSIQOSData, NRVTAVO_PortISCSIQOSSettingData, NRVTAVO_ServiceiSCSIQOSSettingData,
             NRVTAVO_ISCSIBootData, NRVTAVO_PortISCSIBootSettingData, NRVTAVO_ServiceISCSIBootSettingData>(agent);
}

void clear_isns(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK {
  clear_maps<NRVTAVO_ISCSIiSNSData, NRVTAVO_DriverISCSIISNSSettingData, NRVTAVO_ServiceiSCSIISNSSettingData,
             NRVTAVO_ISCSIISNSServerData, NRVTAVO_DriverISCSIISNSServerSettingData,
             NRVTAVO_ServiceiSCSIISNSServerSettingData>(agent);
}

// The two ends a port's setting data hangs from.
struct Setting_Owners {
  // The build whose agent receives every insert and association.
  Catalogue_Build& build;
  // The setting service; each setting data is tied to it through the S association.
  Instance* service;
  // The iSCSI driver identity, the element for the initiator and iSNS data.
  Instance* driver;
};

// Inserts a setting data and ties it to `element` through E and to the
// service through S.  `pending`: the associations also say IsPending 0.
template <class E, class S, class D>
D* publish(Setting_Owners& o, D* data, const std::string& label, const Instance* element, bool pending) NRV_REQUIRES_DATA_LOCK {
  // When the insert is refused, it returns null and makes no association. A refused association is
  // skipped by flag, and the inserted data is still returned.
  D* inserted = insert_instance(o.build.agent, data);
  if (inserted == nullptr) return nullptr;
  auto flag = [&](auto* link) {
    if (link == nullptr) return;
    link->IsDefault.set(0);
    link->IsCurrent.set(0);
    link->IsNext.set(1);
    if (pending) link->IsPending.set(0);
  };
  flag(associate<E>(o.build, label, element, inserted));
  flag(associate<S>(o.build, label, o.service, inserted));
  return inserted;
}

// A null DeviceID gives an empty id.
std::string device_id(const Instance* port) {
  const auto& id = static_cast<const NRVTAVO_EthernetPort*>(port)->DeviceID;
  return id.is_null() ? std::string() : id.value.str();
}

bool resolve(const std::string& id, HBA_NAME& handle) {
  return port_handle(id, handle, "NRVTAVO_ISCSISuppFeatures::Id2HBAName failed",
                     "NRVTAVO_ISCSISuppFeatures::str2HBAName failed");
}

// When the boot state cannot be read, the port gets no boot data at all.
void boot_data(Setting_Owners& o, Instance* port, const std::string& id, const HBA_NAME& handle) NRV_REQUIRES_DATA_LOCK {
  HBA_UINT32 state = 0;
  if (const RM_STATUS status = NRV_MethodWrapper::GetiSCSIBootState(handle, state); status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "NRVTAVO_ISCSISuppFeatures::GetiSCSIBootState failed %d", static_cast<int>(status));
    return;
  }
  auto* boot = NRVTAVO_ISCSIBootData::create(true);
  boot->InstanceID.set("NRV:iSCSIboot:" + id);
  boot->ElementName.set(boot->InstanceID.value);
  boot->ParameterName.set("iSCSIBoot");
  boot->Value.set(state);
  boot->ChangeableType.set(2);
  publish<NRVTAVO_PortISCSIBootSettingData, NRVTAVO_ServiceISCSIBootSettingData>(o, boot, id, port, true);
}

void qos_data(Setting_Owners& o, Instance* port, const std::string& id, const HBA_NAME& handle) NRV_REQUIRES_DATA_LOCK {
  auto* qos = NRVTAVO_ISCSIQOSData::create(true);
  qos->InstanceID.set(format_text("NRV:iSCSI QOS:%s", id.c_str()));
  qos->ElementName.set(qos->InstanceID.value);
  qos->Description.set(id);
  qos->ChangeableType.set(2);
  RM_QOS_LIMITS limits{};
  // When the QoS query fails, the data is still published, with both limits left unset.
  if (NRV_MethodWrapper::GetQosInfo(handle, limits) == RM_STATUS_SUCCESS) {
    qos->MaxBytesPerSecond.set(limits.maxBytesPerSecond);
    qos->MaxIOsPerSecond.set(limits.maxIOsPerSecond);
  } else {
    NRV_LOG(NRV_ERR, "Failed to get the iSCSI Qos Info for InstanceID %s", qos->InstanceID.value.c_str());
  }
  publish<NRVTAVO_PortISCSIQOSSettingData, NRVTAVO_ServiceiSCSIQOSSettingData>(o, qos, id, port, false);
}

void initiator_data(Setting_Owners& o, const std::string& id, const HBA_NAME& handle) NRV_REQUIRES_DATA_LOCK {
  RM_ISCSI_INITIATOR_PROPERTIES record{};
  // The properties and login options both come from this one record, so a failed read gives the
  // port neither of them.
  if (NRV_MethodWrapper::GetIscsiInitiatorProps(handle, record) != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "Failed to get the Initiator properties for Port %s", id.c_str());
    return;
  }
  auto* properties = NRVTAVO_ISCSIInitiatorPropertiesData::create(true);
  properties->InstanceID.set(format_text("NRV:iSCSI Initiator Properties :%s", id.c_str()));
  properties->ElementName.set("NRV:iSCSI Initiator Properties");
  properties->Description.set(id);
  properties->ChangeableType.set(2);
  take_initiator_properties(*properties, record);
  publish<NRVTAVO_DriverISCSIInitiatorPropertiesSettingData, NRVTAVO_ServiceiSCSIInitiatorPropertiesSettingData>(
      o, properties, id, o.driver, false);

  const RM_ISCSI_LOGIN_OPTIONS& login = record.loginOptions;
  auto* options = NRVTAVO_ISCSIInitiatorLoginOptionData::create(true);
  options->InstanceID.set(format_text("NRV:iSCSI Initiator Login Options :%s", id.c_str()));
  options->ElementName.set("NRV:iSCSI Initiator Login Options");
  options->Description.set(id);
  // Any nonzero flag is shown as "CRC32C" and zero as "None"; the same holds for the data digest
  // below.
  options->HeaderDigest.set(login.headerDigest != 0 ? "CRC32C" : "None");
  options->DataDigest.set(login.dataDigest != 0 ? "CRC32C" : "None");
  options->ImmediateData.set(login.immediateData);
  options->ChangeableType.set(2);
  publish<NRVTAVO_DriverISCSIInitiatorLoginOptionsSettingData, NRVTAVO_ServiceiSCSIInitiatorLoginOptionsSettingData>(
      o, options, id, o.driver, false);
}

// IPv4 as dotted decimal; IPv6 as sixteen hexadecimal pairs joined by ':'.
std::string address_text(const RM_IP_ADDRESS& a) {
  // Without the IPv6 flag, only the first four bytes are used. With it, every byte becomes two hex
  // digits, for example "fe:80:00:…".
  if ((a.flags & RM_IP_FLAG_IPV6) == 0)
    return format_text("%u.%u.%u.%u", a.address[0], a.address[1], a.address[2], a.address[3]);
  std::string text;
  for (size_t i = 0; i < sizeof a.address; ++i) text += format_text(i == 0 ? "%02x" : ":%02x", a.address[i]);
  return text;
}

void isns_data(Setting_Owners& o, const std::string& id, const HBA_NAME& handle) NRV_REQUIRES_DATA_LOCK {
  std::vector<RM_IP_ADDRESS> servers;
  if (NRV_MethodWrapper::GetiSNSServer(handle, servers) != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "Failed to get the iSNSServer details for port %s", id.c_str());
    return;
  }
  // Each server gets its own data, because its InstanceID holds both the port id and the server's
  // address.
  for (const RM_IP_ADDRESS& server : servers) {
    const std::string address = address_text(server);
    auto* data = NRVTAVO_ISCSIISNSServerData::create(true);
    data->InstanceID.set(format_text("NRV:ISCSI iSNS Server:%s:%s", id.c_str(), address.c_str()));
    data->ElementName.set(data->InstanceID.value);
    data->IPAddress.set(address);
    data->TCPPort.set(server.port);
    data->InitPortMACAddress.set(id);
    data->ChangeableType.set(2);
    publish<NRVTAVO_DriverISCSIISNSServerSettingData, NRVTAVO_ServiceiSCSIISNSServerSettingData>(o, data, id, o.driver,
                                                                                                 true);
  }
  // The port's iSNS data is made only when the list has exactly one server; an empty list or
  // several servers give none.
  if (servers.size() != 1) return;
  auto* data = NRVTAVO_ISCSIiSNSData::create(true);
  data->InstanceID.set(format_text("NRV:ISCSI iSNS:%s", id.c_str()));
  data->ElementName.set(data->InstanceID.value);
  data->IPAddress.set(address_text(servers.front()));
  data->TCPPort.set(servers.front().port);
  data->Enable.set(1);
  data->InitPortMACAddress.set(id);
  data->ChangeableType.set(2);
  publish<NRVTAVO_DriverISCSIISNSSettingData, NRVTAVO_ServiceiSCSIISNSSettingData>(o, data, id, o.driver, true);
}

void isns_part(Setting_Owners& o) NRV_REQUIRES_DATA_LOCK {
  // Clearing first means a rerun replaces, rather than adds to, the iSNS data of earlier runs.
  clear_isns(o.build.agent);
  for (Instance* port : iscsi_ethernet_ports(o.build.agent)) {
    const std::string id = device_id(port);
    HBA_NAME handle{};
    if (resolve(id, handle)) isns_data(o, id, handle);
  }
}

}  // namespace

// Codes 0 to 2 name an entry; any larger code, for example 3, gives null.
const char* auth_method_name(uint32_t code) { return code < std::size(kAuthNames) ? kAuthNames[code] : nullptr; }

std::optional<uint32_t> auth_method_code(std::string_view name) {
  for (uint32_t code = 0; code < std::size(kAuthNames); ++code) {
    const std::string_view known = kAuthNames[code];
    // The length check together with strncasecmp makes a whole-string match that ignores case:
    // "mutual chap" gives 2, while "Mutual" gives nothing.
    if (name.size() == known.size() && strncasecmp(name.data(), known.data(), known.size()) == 0) return code;
  }
  return std::nullopt;
}

void take_initiator_properties(NRVTAVO_ISCSIInitiatorPropertiesData& data,
                               const RM_ISCSI_INITIATOR_PROPERTIES& record) {
  const RM_ISCSI_AUTH& auth = record.auth;
  // An empty text is no value: null.
  auto text = [](Property<String>& p, const char* field, size_t size) {
    const std::string value = wrapper::fieldText(field, size);
    if (value.empty()) p.set_null();
    else p.set(value);
  };
  text(data.InitiatorSCSIName, record.initiatorName, sizeof record.initiatorName);
  text(data.InitiatorAlias, record.initiatorAlias, sizeof record.initiatorAlias);
  if (const char* name = auth_method_name(auth.method)) data.AuthMethod.set(name);
  else data.AuthMethod.set_null();
  // Only the first character is read. A secret that is set shows kSecretSet, an empty one shows
  // null, and its content is never copied.
  auto secret = [](Property<String>& p, const char* field) {
    if (field[0] != '\0') p.set(kSecretSet);
    else p.set_null();
  };
  text(data.TargetCHAPName, auth.targetChapName, sizeof auth.targetChapName);
  text(data.InitCHAPName, auth.initiatorChapName, sizeof auth.initiatorChapName);
  secret(data.TargetSecret, auth.targetSecret);
  secret(data.InitSecret, auth.initiatorSecret);
}

std::vector<Instance*> iscsi_ethernet_ports(ProviderAgent& agent) {
  std::vector<Instance*> ports;
  const Instance_Map& map = agent.m_NRVTAVO_EthernetPort_map;
  for (size_t i = 0; i < map.size(); ++i) {
    const auto& name = static_cast<const NRVTAVO_EthernetPort*>(map[i])->Name;
    // The match is exact and case-sensitive; ports come back in map order.
    if (!name.is_null() && name.value == "iscsi") ports.push_back(map[i]);
  }
  return ports;
}

Instance* iscsi_driver_identity(ProviderAgent& agent) {
  const Instance_Map& map = agent.m_NRVTAVO_SoftwareIdentity_map;
  for (size_t i = 0; i < map.size(); ++i) {
    const auto& texts = static_cast<const NRVTAVO_SoftwareIdentity*>(map[i])->ClassificationDescriptions;
    // The first identity in map order whose first classification text matches is returned.
    if (!texts.is_null() && texts.value.size() != 0 && texts.value[0] == "CNA iSCSI Driver") return map[i];
  }
  return nullptr;
}

int build_iscsi_settings(Catalogue_Build& build) {
  ProviderAgent& agent = build.agent;
  Instance* driver = iscsi_driver_identity(agent);
  // The driver and the ports are checked before clear_settings, so a build that stops here leaves
  // the earlier settings maps as they were.
  if (driver == nullptr) {
    NRV_LOG(NRV_ERR, "No NRVTAVO_SoftwareIdentity instance exist for iSCSI Driver");
    return kCatalogueFailure;
  }
  const std::vector<Instance*> ports = iscsi_ethernet_ports(agent);
  if (ports.empty()) {
    NRV_LOG(NRV_ERR, "No iSCSI Port exist");
    return kCatalogueFailure;
  }
  clear_settings(agent);
  Instance* service = create_iscsi_setting_service(build);
  if (service == nullptr) return kCatalogueFailure;
  associate<NRVTAVO_ISCSISettingServiceAffectsDriver>(build, "iSCSI Setting Service, iSCSI Driver", driver, service);
  Setting_Owners owners{build, service, driver};
  for (Instance* port : ports) {
    const std::string id = device_id(port);
    associate<NRVTAVO_ISCSISettingServiceAffectsPort>(build, id, port, service);
    HBA_NAME handle{};
    // A port whose handle cannot be resolved keeps its service association but gets no setting
    // data; isns_part below tries it again on its own.
    if (!resolve(id, handle)) continue;
    boot_data(owners, port, id, handle);
    qos_data(owners, port, id, handle);
    initiator_data(owners, id, handle);
  }
  isns_part(owners);
  return 0;
}

// Uses the first service in the map and a new build over the agent, and redoes only the iSNS part.
int rebuild_isns(ProviderAgent& agent) {
  Instance* driver = iscsi_driver_identity(agent);
  const Instance_Map& services = agent.m_NRVTAVO_iSCSISettingService_map;
  if (driver == nullptr || services.empty()) return kCatalogueFailure;
  Catalogue_Build build(agent);
  Setting_Owners owners{build, services[0], driver};
  isns_part(owners);
  return 0;
}

}  // namespace cimple
