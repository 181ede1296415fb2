/*
 * Publishes each iSCSI function of the adapter catalogue: the iSCSI profiles, the function's
 * driver identity, its SCSI protocol controller, and its IP endpoint with a TCP endpoint when it
 * has an address. The Ethernet ports made earlier in the same build are found by DeviceID, and
 * every instance here is tied to that port or to the host. The controller and IP endpoint made for
 * a port are then passed to the statistics builder. The step ends with the driver log and the
 * setting service. The unit registers itself as the feature builder for the iSCSI catalogue when
 * the module loads.
 */
#include "agent/Catalogue_Iscsi.h"

#include <unordered_map>

#include "access/RM_Api.h"
#include "agent/Association_Builder.h"
#include "agent/Catalogue_Features.h"
#include "agent/Catalogue_IP.h"
#include "agent/Catalogue_IP_Tables.h"
#include "agent/Catalogue_IscsiSettings.h"
#include "agent/Catalogue_IscsiStatistics.h"
#include "agent/Catalogue_Profiles.h"
#include "agent/Catalogue_RecordLogs.h"
#include "agent/Catalogue_Services.h"
#include "agent/Catalogue_Software.h"
#include "agent/San_Catalogue.h"
#include "data/NRV_Data.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

// Every TCP endpoint made here carries this port, both in its Name and in PortNumber.
constexpr uint32 kIscsiTcpPort = 3260;

// Makes an instance of E keyed to the build's host: the system keys come from host_keys and
// CreationClassName is E's own class name, so callers only add the per-instance keys.
template <class E>
E* hosted(const Catalogue_Build& build) {
  E* e = E::create(true);
  const Host_Keys host = host_keys(build);
  e->SystemCreationClassName.set(host.creation_class_name);
  e->SystemName.set(host.name);
  e->CreationClassName.set(E::static_meta_class.name);
  return e;
}

// Returns the inserted controller, or null when the insert is refused; in that case neither
// association is made, and the statistics step later skips the port because its controller is
// null.
Instance* protocol_controller(Catalogue_Build& build, const Function_View& fn, Instance* ethernet_port)
    NRV_REQUIRES_DATA_LOCK {
  const std::string& id = fn.name();
  auto* c = hosted<NRVTAVO_SCSIProtocolController>(build);
  c->DeviceID.set(id);
  c->Name.set(format_text("SCSI Protocol Controller:%s", id.c_str()));
  c->ElementName.set(c->Name.value);
  c->EnabledState.set(2);
  Instance* controller = insert_instance(build.agent, c);
  if (controller == nullptr) return nullptr;
  associate<NRVTAVO_ProtocolControllerForPort>(build, id, controller, ethernet_port);
  associate<NRVTAVO_SCSIProtocolControllerSystemDevice>(build, id, build.host, controller);
  return controller;
}

std::string dotted(const RM_IP_ADDRESS& a) {
  return format_text("%u.%u.%u.%u", a.address[0], a.address[1], a.address[2], a.address[3]);
}

// The iSCSI function's own IPv4 settings (its port attributes carry none).
Ip_Interface iscsi_address(const Function_View& fn) {
  Ip_Interface out;
  out.address = "0.0.0.0";
  HBA_NAME handle{};
  if (!port_handle(fn.name(), handle, "iSCSI port Id2HBAName failed", "iSCSI port str2HBAName failed")) return out;
  RM_NETWORK_SETTINGS settings{};
  HBA_UINT32 size = sizeof settings;
  const RM_STATUS status = LRM_Ini_GetNetworkProperties(handle, &settings, &size);
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "GetNetworkProperties failed for port %s with %d", fn.name().c_str(), static_cast<int>(status));
    return out;
  }
  out.address = dotted(settings.ipv4Address);
  out.netmask = dotted(settings.subnetMask);
  out.gateway = dotted(settings.gateway);
  // vlan_known is set only on this success path, which is what network_endpoints tests before
  // writing the gateway and VLAN properties.
  out.vlan_known = true;
  out.vlan_id = settings.vlanId;
  out.vlan_enabled = settings.vlanEnabled;
  out.priority = settings.priority;
  return out;
}

// The function's IP endpoint (null when refused), with its TCP endpoint.
Instance* network_endpoints(Catalogue_Build& build, const Function_View& fn, Instance* ethernet_port)
    NRV_REQUIRES_DATA_LOCK {
  // Returns the IP endpoint even when the TCP endpoint is skipped or refused, because the
  // statistics use only the IP endpoint.
  const std::string& id = fn.name();
  const Ip_Interface ipv4 = iscsi_address(fn);
  const std::string& address = ipv4.address;
  auto* ip = hosted<NRVTAVO_IPProtocolEndpoint>(build);
  // Documented as IPv4_<AdapterNumber>_<PortNumber>_<IPv4 Address>.
  ip->Name.set(format_text("IPv4_%zu_%u_%s", fn.index, fn.physical_port(), address.c_str()));
  ip->ElementName.set(format_text("IP Protocol Endpoint %s", address.c_str()));
  ip->IPv4Address.set(address);
  ip->Address.set(address);
  ip->SubnetMask.set(ipv4.netmask);
  if (ipv4.vlan_known) {
    ip->GatewayAddress.set(ipv4.gateway);
    ip->VLANID.set(ipv4.vlan_id);
    ip->VLANEnabled.set(ipv4.vlan_enabled);
    ip->Priority.set(ipv4.priority);
  }
  ip->AddressType.set(1);
  ip->ProtocolIFType.set(4096);
  ip->EnabledState.set(2);
  Instance* ip_endpoint = insert_instance(build.agent, ip);
  if (ip_endpoint == nullptr) return nullptr;
  associate<NRVTAVO_HostedIPAccessPoint>(build, id, build.host, ip_endpoint);
  associate<NRVTAVO_IPProtocolEndpointSAPImplementation>(build, id, ethernet_port, ip_endpoint);
  if (build.ip_service)
    associate<NRVTAVO_IPConfigurationServiceAffectsElement>(build, id, ip_endpoint, build.ip_service);
  // The interface is named by its function, so its setting data keeps its
  // path when a client changes the address.
  if (ipv4.vlan_known && !create_ip_assignment(build, ip_endpoint, id, ipv4, false))
    NRV_LOG(NRV_ERR, "CreateIPInterfaceInstances failed");
  // The IP tables are made whatever the address, before the address check below.
  create_ip_tables(build, fn, ethernet_port);
  // Both the failed lookup default and an unset adapter address end here, so no TCP endpoint
  // exists for them.
  if (address.empty() || address == "0.0.0.0") {
    NRV_LOG(NRV_DBG, "ip not set skipping creating the instance for NRVTAVO_TCPProtocolEndpoint for %s", id.c_str());
    return ip_endpoint;
  }
  auto* tcp = hosted<NRVTAVO_TCPProtocolEndpoint>(build);
  tcp->Name.set(format_text("NRV:TCP Endpoint:%s:%d", address.c_str(), static_cast<int>(kIscsiTcpPort)));
  tcp->ElementName.set(iscsi_tcp_element_name(id));
  tcp->PortNumber.set(kIscsiTcpPort);
  tcp->EnabledState.set(2);
  Instance* tcp_endpoint = insert_instance(build.agent, tcp);
  if (tcp_endpoint == nullptr) return ip_endpoint;
  associate<NRVTAVO_TCPBindsToIP>(build, id, ip_endpoint, tcp_endpoint);
  associate<NRVTAVO_HostedTCPAccesspoint>(build, id, build.host, tcp_endpoint);
  return ip_endpoint;
}

// The adapter build's last step is this unit's from the module's load on.
const bool kRegistered = (set_feature_builder(Feature::kIscsiCatalogue, build_iscsi_functions), true);

}  // namespace

// Returns 1 when the agent has no data, or when the settings step fails; otherwise 0. Failures in
// the other parts are logged and the loop goes on.
int build_iscsi_functions(Catalogue_Build& build, const Function_View*) {
  ProviderAgent& agent = build.agent;
  if (!agent.m_pData) {
    NRV_LOG(NRV_CRIT, "Could not locate the data pointer for iSCSI - Serious issue");
    return 1;
  }
  // The statistics are cleared before the adapter check, so a host without an iSCSI adapter ends
  // with empty statistics maps.
  clear_iscsi_statistics(agent);
  if (!agent.m_pData->hasIscsiAdapter()) return 0;
  Instance* initiator_profile = createRegisteredProfile(agent, Profile::kISCSIInitiator);
  createRegisteredProfile(agent, Profile::kISCSIInitiatorPorts);
  // The iSCSI functions' Ethernet ports, made earlier in this build, by DeviceID.
  std::unordered_map<std::string, Instance*> ethernet_ports;
  const Instance_Map& ports = agent.m_NRVTAVO_EthernetPort_map;
  for (size_t i = 0; i < ports.size(); ++i) {
    const auto* port = static_cast<const NRVTAVO_EthernetPort*>(ports[i]);
    // Ports with a null DeviceID cannot be matched and are left out; when two ports share a
    // DeviceID, emplace keeps the first.
    if (!port->DeviceID.null) ethernet_ports.emplace(port->DeviceID.value.str(), ports[i]);
  }
  Instance* iscsi_driver = nullptr;  // the first function's, used by the driver log
  const auto& adapters = agent.m_pData->getAdapters();
  for (size_t i = 0; i < adapters.size(); ++i) {
    const Adapter& adapter = *adapters[i];
    if (adapter.getAdapterType() != kiSCSIAdapterType) continue;
    for (const auto& port : adapter.getPorts()) {
      // The adapter's index i travels in the view and becomes the adapter number in the IP
      // endpoint's Name.
      const Function_View fn(adapter, *port, i);
      const auto found = ethernet_ports.find(fn.name());
      if (found == ethernet_ports.end()) continue;  // its Ethernet port was refused (logged)
      Instance* ethernet_port = found->second;
      if (Instance* driver = create_driver_identity(build, fn, Driver_Kind::kIscsi)) {
        associate<NRVTAVO_EthernetPortSoftwareIdentity>(build, fn.name(), driver, ethernet_port);
        if (iscsi_driver == nullptr) iscsi_driver = driver;
      } else {
        NRV_LOG(NRV_ERR, "CreateISCSIDriverIdentity failed");
      }
      associate<NRVTAVO_iSCSIPortConformsToProfile>(build, fn.name(), initiator_profile, ethernet_port);
      // The controller is made before the endpoints because the statistics below need both of
      // them.
      const Instance* controller = protocol_controller(build, fn, ethernet_port);
      const Instance* ip_endpoint = network_endpoints(build, fn, ethernet_port);
      // Each port's statistics belong to its own controller, not to the first one.
      NRV_LOG(NRV_DBG, "calling Session statistics");
      if (create_iscsi_statistics(build, fn.name(), controller, ip_endpoint) != 0)
        NRV_LOG(NRV_ERR, "Failed to create session statistics classes");
    }
  }
  create_driver_log(build, Record_Log_Kind::kIscsiDriver, iscsi_driver);
  // build_iscsi_settings answers 32769 on failure, and that is reported to this step's caller as
  // 1.
  return build_iscsi_settings(build) == 0 ? 0 : 1;
}

}  // namespace cimple
