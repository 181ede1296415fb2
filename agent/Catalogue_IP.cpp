/*
 * Publishes the IPv4 side of a port. create_ip_endpoint makes the endpoint, its capabilities and
 * associations, then hands over to create_ip_assignment, which makes the assignment setting data,
 * the default gateway access point and, for static origins, the static assignment. Values a client
 * stages are held in a process-wide map keyed by the static assignment's InstanceID;
 * static_assignment lays them over what the adapter reported, so they survive rebuilds until
 * forget_staged_ip drops them.
 */
#include "agent/Catalogue_IP.h"

#include <map>

#include "agent/Association_Builder.h"
#include "agent/Catalogue_Profiles.h"
#include "agent/Catalogue_Services.h"
#include "agent/ProviderAgent.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

// Inserts `instance`; on refusal logs the map's insert text and the class's
// creation-failure text.
template <class C>
C* insert_logged(ProviderAgent& agent, C* instance) NRV_REQUIRES_DATA_LOCK {
  C* inserted = insert_instance(agent, instance);
  if (inserted == nullptr) NRV_LOG(NRV_ERR, "Failed to create %s", C::static_meta_class.name);
  return inserted;
}

bool create_gateway(Catalogue_Build& build, Instance* endpoint, const std::string& interface,
                    const std::string& gateway) NRV_REQUIRES_DATA_LOCK {
  // The gateway is a remote access point of the host, named after the interface ("<port
  // name>:<address>"), so each interface gets its own. A refused insert answers false before
  // either association is made.
  auto* sap = NRVTAVO_RemoteServiceAccessPoint::create(true);
  const Host_Keys host = host_keys(build);
  sap->SystemCreationClassName.set(host.creation_class_name);
  sap->SystemName.set(host.name);
  sap->CreationClassName.set("NRVTAVO_RemoteServiceAccessPoint");
  sap->Name.set("Default Gateway Address for Interface:" + interface);
  sap->ElementName.set("Default Gateway Address");
  sap->AccessInfo.set(gateway);
  sap->InfoFormat.set(3);  // IPv4 address
  sap->AccessContext.set(2);  // default gateway
  Instance* inserted = insert_logged(build.agent, sap);
  if (inserted == nullptr) return false;
  associate<NRVTAVO_RemoteAccessAvailableToElement>(build, interface, inserted, endpoint);
  associate<NRVTAVO_RemoteHostedAccessPoint>(build, interface, build.host, inserted);
  return true;
}

// The staged static assignments by InstanceID (one agent per process).
std::map<std::string, Instance_Ptr>& staged() NRV_REQUIRES_DATA_LOCK {
  // A function-local static outlives each catalogue build, which is what keeps staged values
  // across a rebuild.
  static std::map<std::string, Instance_Ptr> values;
  return values;
}

// The six values a client may stage, from `from` into `to`.
void copy_staged(const NRVTAVO_StaticIPAssignmentSettingData& from, NRVTAVO_StaticIPAssignmentSettingData& to) {
  // Overwrites the adapter's values for these six properties; InstanceID, origin and type stay as
  // built.
  to.IPv4Address = from.IPv4Address;
  to.SubnetMask = from.SubnetMask;
  to.GatewayIPv4Address = from.GatewayIPv4Address;
  to.VLANEnabled = from.VLANEnabled;
  to.VLANID = from.VLANID;
  to.Priority = from.Priority;
}

NRVTAVO_StaticIPAssignmentSettingData* static_assignment(const std::string& interface, const Ip_Interface& values)
    NRV_REQUIRES_DATA_LOCK {
  auto* data = NRVTAVO_StaticIPAssignmentSettingData::create(true);
  data->InstanceID.set("Static IP AssignmentSettingData for Interface:" + interface);
  data->ElementName.set(data->InstanceID.value);
  data->AddressOrigin.set(3);
  data->ProtocolIFType.set(4096);
  data->IPv4Address.set(values.address);
  data->SubnetMask.set(values.netmask);
  if (!values.gateway.empty()) data->GatewayIPv4Address.set(values.gateway);
  // create_ip_endpoint never sets vlan_known, so its endpoints leave the VLAN values null unless a
  // client staged them.
  if (values.vlan_known) {
    data->VLANID.set(values.vlan_id);
    data->VLANEnabled.set(values.vlan_enabled);
    data->Priority.set(values.priority);
  }
  const auto found = staged().find(data->InstanceID.value.str());
  if (found != staged().end())
    copy_staged(*static_cast<const NRVTAVO_StaticIPAssignmentSettingData*>(found->second.get()), *data);
  return data;
}

}  // namespace

bool create_ip_endpoint(Catalogue_Build& build, const Function_View& fn, Instance* ethernet_port,
                        Instance* lan_endpoint) {
  const std::string& address = fn.p.text(RM_PA_IPV4_ADDRESS);
  // No address, or the zero address, means no endpoint and no IP classes, yet answers true so the
  // build goes on.
  if (address.empty() || address == "0.0.0.0") return true;
  ProviderAgent& agent = build.agent;
  const std::string& name = fn.p.text(RM_PA_IP_PROTOCOL_ENDPOINT_NAME);
  // Only the exact text "DHCP" counts as DHCP; any other origin is treated as static.
  const bool dhcp = fn.p.text(RM_PA_ADDRESS_ORIGIN) == "DHCP";
  const std::string interface = fn.name() + ":" + address;

  auto* ip = NRVTAVO_IPProtocolEndpoint::create(true);
  const Host_Keys host = host_keys(build);
  ip->SystemCreationClassName.set(host.creation_class_name);
  ip->SystemName.set(host.name);
  ip->CreationClassName.set("NRVTAVO_IPProtocolEndpoint");
  // Documented as IPv4_<AdapterNumber>_<PortNumber>_<IPv4 Address>_<IPProtocolEndName>.
  ip->Name.set(format_text("IPv4_%u_%u_%s_%s", fn.adapter.getAdapterNumber(), fn.physical_port(), address.c_str(),
                           name.c_str()));
  ip->ElementName.set(
      format_text("Norvane IP Endpoint %s:%s:%s", fn.serial().c_str(), name.c_str(), address.c_str()));
  ip->IPv4Address.set(address);
  ip->Address.set(address);
  ip->SubnetMask.set(fn.p.text(RM_PA_SUBNET_MASK));
  set_known(ip->GatewayAddress, fn.p.knownText(RM_PA_GATEWAY_ADDRESS));
  ip->AddressOrigin.set(dhcp ? 4 : 3);
  ip->AddressType.set(1);  // IPv4
  ip->ProtocolIFType.set(4096);
  ip->EnabledState.set(2);
  ip->RequestedState.set(12);
  Instance* endpoint = insert_logged(agent, ip);
  if (endpoint == nullptr) return false;
  const std::string label = static_cast<NRVTAVO_IPProtocolEndpoint*>(endpoint)->Name.value.str();
  associate<NRVTAVO_HostedIPProtocolEndpoint>(build, label, build.host, endpoint);
  associate<NRVTAVO_BindsToLANEndpoint>(build, label, lan_endpoint, endpoint);
  associate<NRVTAVO_IPProtocolEndpointSAPImplementation>(build, label, ethernet_port, endpoint);

  // The IP interface classes.
  associate<NRVTAVO_IPProtocolEndpointConformsToProfile>(
      build, label, createRegisteredProfile(agent, Profile::kIPInterface), endpoint);
  auto* caps = NRVTAVO_EnabledLogicalIPProtocolEndpointCapabilities::create(true);
  caps->InstanceID.set(format_text("NRV:Enabled Logical IPProtocol Endpoint Capabilities for %s", label.c_str()));
  caps->ElementName.set(caps->InstanceID.value);
  caps->RequestedStatesSupported.set({2, 3});
  // A refused insert answers false; the endpoint and its associations above stay in the maps.
  Instance* capabilities = insert_logged(agent, caps);
  if (capabilities == nullptr) return false;
  associate<NRVTAVO_IPProtocolEndpointCapabilities>(build, label, endpoint, capabilities);
  if (build.ip_service)
    associate<NRVTAVO_IPConfigurationServiceAffectsElement>(build, label, endpoint, build.ip_service);
  const std::string* gateway = fn.p.knownText(RM_PA_GATEWAY_ADDRESS);
  // An unread gateway becomes empty text, which create_ip_assignment takes as no gateway.
  Ip_Interface values{address, fn.p.text(RM_PA_SUBNET_MASK), gateway ? *gateway : std::string()};
  return create_ip_assignment(build, endpoint, interface, values, dhcp);
}

bool create_ip_assignment(Catalogue_Build& build, Instance* endpoint, const std::string& interface,
                          const Ip_Interface& values, bool dhcp) {
  auto* assignment = NRVTAVO_IPAssignmentSettingData::create(true);
  assignment->InstanceID.set("IP AssignmentSettingData for Interface:" + interface);
  assignment->ElementName.set(assignment->InstanceID.value);
  assignment->AddressOrigin.set(dhcp ? 4 : 3);
  assignment->ProtocolIFType.set(4096);
  Instance* setting = insert_logged(build.agent, assignment);
  if (setting == nullptr) return false;
  const std::string& gateway = values.gateway;
  if (!gateway.empty() && gateway != "0.0.0.0" && !create_gateway(build, endpoint, interface, gateway)) return false;
  // A DHCP interface stops here, with no static assignment and none of the three associations
  // below.
  if (dhcp) return true;
  Instance* inserted = insert_logged(build.agent, static_assignment(interface, values));
  if (inserted == nullptr) return false;
  associate<NRVTAVO_IPProtocolEndpointIPAssignmentSettingData>(build, interface, endpoint, setting);
  associate<NRVTAVO_StaticIPProtocolEndpointIPAssignmentSettingData>(build, interface, endpoint, inserted);
  associate<NRVTAVO_OrderedIPAssignmentSettingData>(build, interface, setting, inserted);
  return true;
}

void stage_static_ip(ProviderAgent&, const NRVTAVO_StaticIPAssignmentSettingData& setting) {
  // One staged clone per InstanceID, owned by the map; a later stage of the same assignment
  // replaces it.
  staged()[setting.InstanceID.value.str()] = Instance_Ptr(clone(&setting));
}

// Erasing an id that was never staged does nothing.
void forget_staged_ip(ProviderAgent&, const std::string& instance_id) { staged().erase(instance_id); }

}  // namespace cimple
