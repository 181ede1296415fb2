/*
 * Creates the catalogue's port instances for one function view: an Ethernet port (NIC or iSCSI),
 * or an FC port. An Ethernet port gets a LAN endpoint with capabilities and, for an enabled vNIC,
 * a VLAN endpoint; an FC port gets statistics and a SCSI initiator endpoint. set_port_values fills
 * the status, speed and identity values both kinds share from the function's port and adapter
 * attributes. Each creator inserts its instance and associates it with build.host, the physical
 * port's connector and controller, profiles, drivers and services. A NIC port records itself in
 * the Physical_Port_Entry, which an FC port made afterwards on the same physical port links to.
 */
#include "agent/Catalogue_Ports.h"

#include <stdexcept>

#include "access/RM_Api.h"
#include "agent/Association_Builder.h"
#include "agent/Catalogue_Profiles.h"
#include "agent/Catalogue_Services.h"
#include "agent/Catalogue_Values.h"
#include "agent/Kept_Status.h"
#include "agent/ProviderAgent.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

// Status, speeds and identity every port kind shares; what the library did
// not deliver stays null.
template <class P>
void set_port_values(P* port, const Function_View& fn, bool fcoe) {
  // OperationalStatus and StatusDescriptions come from one port_status lookup and both stay null
  // when the port state is unknown; `fcoe` is passed on to that lookup.
  if (const auto state = fn.p.knownInteger(RM_PA_PORT_STATE)) {
    const Port_Status status = port_status(*state, fcoe);
    port->OperationalStatus.set({status.operational_status});
    port->StatusDescriptions.set({status.description});
  }
  set_known(port->EnabledState, fn.p.knownInteger(RM_PA_PHYSICAL_PORT_STATE), enabled_state);
  // RequestedState is set to 12 whatever the library reports.
  port->RequestedState.set(12);
  set_known(port->Speed, fn.p.knownInteger(RM_PA_PORT_SPEED), speed_bps);
  set_known(port->MaxSpeed, fn.p.knownInteger(RM_PA_PORT_SUPPORTED_SPEED), speed_bps);
  // FWDownloadStatus shows the kept firmware-download status remembered under this function's
  // name.
  show_remembered_status(port->FWDownloadStatus, Kept_Status::kFirmwareDownload, fn.name());
  set_known(port->PortNumber, fn.a.knownInteger(RM_HA_PORT_NUMBER));
  set_known(port->Generation, fn.a.knownInteger(RM_HA_PCI_FUNCTION_NUMBER));
  // FCoE ports are described by the adapter model, other ports by the model description.
  set_known(port->Description, fn.a.knownText(fcoe ? RM_HA_MODEL : RM_HA_MODEL_DESCRIPTION));
}

// LocationIndicator from the beacon: 2 on, 3 off, 4 (not supported) for a
// beacon the adapter reports as not available, 0 (unknown) when it cannot be
// read.
uint16 beacon_indicator(const std::string& device_id) {
  HBA_NAME handle{};
  if (!port_handle(device_id, handle, "NRVTAVO_Ethernetport::Id2HBAName failed",
                   "NRVTAVO_Ethernetport::str2HBAName failed"))
    return 0;
  HBA_UINT32 state = 0;
  if (RM_DiagBeaconState(handle, &state) != 0) {
    NRV_LOG(NRV_DBG, "NRVTAVO_DiagTestFunc::GetBeaconLEDState failed");
    return 0;
  }
  // The library's codes are mapped, not copied: state 3 becomes 2 and state 2 becomes 3, and any
  // code outside 1 to 3 gives 0.
  switch (state) {
    case 3: return 2;
    case 2: return 3;
    case 1: return 4;
    default: return 0;
  }
}

void create_vlan_endpoint(Catalogue_Build& build, const Function_View& fn, Instance* lan) NRV_REQUIRES_DATA_LOCK {
  const std::string& id = fn.name();
  NRV_LOG(NRV_DBG, "Port %s is virtual NIC port", id.c_str());
  auto* vlan = make_hosted<NRVTAVO_VLANEndpoint>(build, "NRVTAVO_VLANEndpoint");
  vlan->Name.set(format_text("VLAN Endpoint:%s", id.c_str()));
  vlan->ElementName.set(vlan->Name.value);
  vlan->OtherTypeDescription.set("vNIC");
  vlan->EnabledState.set(2);
  Instance* endpoint = insert_instance(build.agent, vlan);
  // If the endpoint is refused, no setting data is made for it.
  if (endpoint == nullptr) return;
  // The outer VLAN id appears as decimal text in the setting's InstanceID, after the serial number
  // and vNIC name, and again as the 16-bit AccessVLAN.
  const std::string vlan_id = std::to_string(fn.p.integer(RM_PA_VNIC_OUTER_VLAN_ID));
  auto* setting = NRVTAVO_VLANEndpointSettingData::create(true);
  setting->InstanceID.set(format_text("NRV:VLANEndpointSettingData TAVO:%s:VNIC:%s:%s", fn.serial().c_str(),
                                      fn.p.text(RM_PA_VNIC_NAME).c_str(), vlan_id.c_str()));
  setting->ElementName.set(format_text("VLAN EndpointSettingData:%s", id.c_str()));
  setting->AccessVLAN.set(static_cast<uint16>(fn.p.integer(RM_PA_VNIC_OUTER_VLAN_ID)));
  Instance* data = insert_instance(build.agent, setting);
  associate<NRVTAVO_HostedVLANEndpoint>(build, id, build.host, endpoint);
  associate<NRVTAVO_VLANEndPointidentity>(build, id, lan, endpoint);
  associate<NRVTAVO_VLANSettingData>(build, id, endpoint, data);
}

}  // namespace

Instance* create_ethernet_port(Catalogue_Build& build, const Function_View& fn, Physical_Port_Entry& physical,
                               bool iscsi) {
  const std::string& id = fn.name();
  auto* port = make_hosted<NRVTAVO_EthernetPort>(build, "NRVTAVO_EthernetPort");
  port->DeviceID.set(id);
  // For model M and device D the InstanceID is "M:D", and a NIC function on physical port 1 gets
  // the ElementName "M nic Port 1".
  port->InstanceID.set(format_text("%s:%s", fn.model().c_str(), id.c_str()));
  // The iSCSI setting service and statistics find the function's ports by it.
  if (iscsi) port->Name.set("iscsi");
  port->ElementName.set(format_text("%s %s Port %u", fn.model().c_str(), iscsi ? "iscsi" : "nic", fn.physical_port()));
  set_port_values(port, fn, false);
  show_remembered_status(port->CoreDumpStatus, Kept_Status::kCoreDump, id);
  set_known(port->DetailedStatus, fn.p.knownInteger(RM_PA_PORT_STATE));
  // PhysicalPortSpeed copies Speed, so it must follow set_port_values and stays null when Speed is
  // null.
  if (!port->Speed.is_null()) port->PhysicalPortSpeed.set(port->Speed.value);
  set_known(port->FunctionalPortSpeed, fn.p.knownText(RM_PA_FUNC_PORT_SPEED));
  // An empty permanent MAC counts as missing, so neither PermanentAddress nor NetworkAddresses is
  // set.
  if (const std::string* mac = fn.p.knownText(RM_PA_PERMANENT_MAC_ADDRESS); mac && !mac->empty()) {
    port->PermanentAddress.set(*mac);
    port->NetworkAddresses.set({String(*mac)});
  }
  port->LinkTechnology.set(2);  // Ethernet
  set_known(port->ActiveMaximumTransmissionUnit, fn.p.knownInteger(RM_PA_CURRENT_MTU));
  set_known(port->SupportedMaximumTransmissionUnit, fn.p.knownInteger(RM_PA_MAXIMUM_MTU));
  set_known(port->SRIOVState, fn.p.knownInteger(RM_PA_SRIOV_STATE));
  // The port's function has a known serial number (physical_side).
  port->OtherIdentifyingInfo.set({String(fn.chip_tag()), String(fn.port_key()), String(fn.serial())});
  port->IdentifyingDescriptions.set({"SerialNumber + Sub-AdapterID", "SerialNumber:PhysicalPortNumber", "SerialNumber"});
  port->CapabilityDescriptions.set({"AlertOnLan", "WakeOnLan", "FailOver"});
  // The beacon state is read from the adapter at the moment the port is built.
  port->LocationIndicator.set(beacon_indicator(id));
  Instance* inserted =
      insert_instance(build.agent, port, iscsi ? "Insert Failed iSCSI : m_NRVTAVO_EthernetPort_map" : nullptr);
  if (inserted == nullptr) return nullptr;
  // Only the first NIC port of a physical port is recorded, and iSCSI ports never are; phy_of and
  // create_fc_port read this entry later.
  if (!iscsi && physical.ethernet_port == nullptr) physical.ethernet_port = inserted;
  associate<NRVTAVO_EthernetPortSystemDevice>(build, id, build.host, inserted);
  associate<NRVTAVO_Realizes>(build, id, physical.connector, inserted);
  associate<NRVTAVO_ControlledBy>(build, id, physical.controller, inserted);
  // iSCSI ports get neither the Ethernet-port profile nor the NIC driver association.
  if (!iscsi) {
    associate<NRVTAVO_NICPortConformsToProfile>(build, id, find_profile(build.agent, Profile::kEthernetPort),
                                                inserted);
    associate<NRVTAVO_EthernetPortSoftwareIdentity>(build, id, build.nic_driver, inserted);
  }
  return inserted;
}

Instance* create_lan_endpoint(Catalogue_Build& build, const Function_View& fn, Instance* ethernet_port) {
  const std::string& id = fn.name();
  auto* lan = make_hosted<NRVTAVO_LANEndpoint>(build, "NRVTAVO_LANEndpoint");
  lan->Name.set(id);
  lan->ElementName.set(format_text("LAN Endpoint:%s", id.c_str()));
  set_known(lan->MACAddress, fn.p.knownText(RM_PA_PERMANENT_MAC_ADDRESS));
  lan->ProtocolIFType.set(6);  // ethernetCsmacd
  lan->OtherTypeDescription.set("Ethernet CSMA/CD");
  lan->EnabledState.set(2);
  set_known(lan->MaxDataSize, fn.p.knownInteger(RM_PA_CURRENT_MTU));
  Instance* endpoint = insert_instance(build.agent, lan);
  if (endpoint == nullptr) return nullptr;
  auto* caps = NRVTAVO_EnabledLogicalElementCapabilities::create(true);
  caps->InstanceID.set(format_text("Capabilities:%s", id.c_str()));
  caps->ElementName.set(caps->InstanceID.value);
  caps->RequestedStatesSupported.set({2, 3});
  Instance* capabilities = insert_instance(build.agent, caps);
  associate<NRVTAVO_NICSAPImplementation>(build, id, ethernet_port, endpoint);
  associate<NRVTAVO_HostedLANEndpoint>(build, id, build.host, endpoint);
  associate<NRVTAVO_EndpointCapabilities>(build, id, endpoint, capabilities);
  associate<NRVTAVO_NICCapabilities>(build, id, ethernet_port, capabilities);
  // Any nonzero vNIC enabled state adds a VLAN endpoint tied to this LAN endpoint.
  if (fn.p.integer(RM_PA_VNIC_ENABLED_STATE) != 0) create_vlan_endpoint(build, fn, endpoint);
  return endpoint;
}

Instance* create_fc_port(Catalogue_Build& build, const Function_View& fn, Physical_Port_Entry& physical) {
  ProviderAgent& agent = build.agent;
  const std::string& id = fn.name();
  auto* port = make_hosted<NRVTAVO_FCPort>(build, "NRVTAVO_FCPort");
  port->DeviceID.set(id);
  port->Name.set(id);
  port->ElementName.set(format_text("%s FCoE Port %u", fn.model().c_str(), fn.physical_port()));
  set_port_values(port, fn, true);
  set_known(port->PhysicalPortSpeed, fn.p.knownInteger(RM_PA_PHYSICAL_PORT_SPEED), speed_bps);
  set_known(port->FunctionalPortSpeed, fn.p.knownText(RM_PA_FUNC_PORT_SPEED));
  port->UsageRestriction.set(4);
  if (const auto hba_type = fn.p.knownInteger(RM_PA_PORT_TYPE)) {
    const FC_Port_Type type = fc_port_type(*hba_type);
    port->PortType.set(type.port_type);
    port->OtherPortType.set(type.other);
  }
  // The FC port's DeviceID, Name and PermanentAddress are all the function name.
  port->PermanentAddress.set(id);
  Identity_Pairs identity;
  identity.add(fn.p.knownText(RM_PA_OS_DEVICE_NAME), "OS Device Name");
  identity.add(fn.a.knownText(RM_HA_IEEE_ADDRESS), "NORVANE:IEEE_ADDRESS");
  identity.add(fn.port.getSecondaryName(), "NodeWWN");
  identity.add(fn.chip_tag(), "SerialNumber + Sub-AdapterID");
  // The identity values and their descriptions are written from one list into the two parallel
  // arrays.
  identity.set(port->OtherIdentifyingInfo, port->IdentifyingDescriptions);
  Instance* fc = insert_instance(agent, port);
  if (fc == nullptr) return nullptr;
  associate<NRVTAVO_FCSystemDevice>(build, id, build.host, fc);
  associate<NRVTAVO_FCPortConformsToProfile>(build, id, find_profile(agent, Profile::kFCoEInitiatorPorts), fc);
  associate<NRVTAVO_FCPortSoftwareIdentity>(build, id, build.fcoe_driver, fc);
  associate<NRVTAVO_FCControlledBy>(build, id, physical.controller, fc);
  associate<NRVTAVO_FCRealizes>(build, id, physical.connector, fc);
  // The hosted dependency appears only when a NIC port on the same physical port was inserted
  // before this FC port.
  if (physical.ethernet_port) associate<NRVTAVO_HostedDependency>(build, id, physical.ethernet_port, fc);
  associate<NRVTAVO_FCWWNServiceAffectsFCPort>(build, id, fc, build.wwn_service);
  associate<NRVTAVO_DriverServiceAffectsElement>(build, id, fc, build.driver_parameter_service);

  // Counters stay null until the statistics are read on request.
  auto* stats = NRVTAVO_FCPortStatistics::create(true);
  stats->InstanceID.set(format_text("NRVTAVO :FC Statistics:%s", id.c_str()));
  stats->ElementName.set(id);
  stats->Description.set("Statistics for the FCOE port.");
  Instance* statistics = insert_instance(agent, stats, "Insert Failed : m_NRVTAVO_FCPortStatistics_map");
  // A refused statistics instance or association throws instead of returning null. By then the FC
  // port and its associations are already in the maps, and the throw does not remove them.
  if (statistics == nullptr) throw std::runtime_error("FC port statistics refused");
  if (!associate<NRVTAVO_ElementStatisticalData>(build, id, fc, statistics))
    throw std::runtime_error("FC port statistics association refused");

  auto* initiator = make_hosted<NRVTAVO_SCSIProtocolInitiatorEndpoint>(build, "NRVTAVO_SCSIProtocolInitiatorEndpoint");
  initiator->Name.set(id);
  initiator->ElementName.set(format_text("SCSI Initiator Endpoint:%s", id.c_str()));
  initiator->ConnectionType.set(2);  // Fibre Channel
  initiator->Role.set(2);            // initiator
  initiator->ProtocolIFType.set(56);
  initiator->EnabledState.set(2);
  // A refused initiator endpoint is tolerated: the FC port is still returned, just without that
  // endpoint and its two associations.
  if (Instance* endpoint = insert_instance(agent, initiator)) {
    associate<NRVTAVO_LocalHostedInitiatorAccessPoint>(build, id, build.host, endpoint);
    associate<NRVTAVO_DeviceSAPImplementation>(build, id, fc, endpoint);
  }
  return fc;
}

}  // namespace cimple
