/*
 * Adds the SR-IOV virtual functions of the NIC ports to the catalogue and registers itself at
 * static initialization as the builder for Feature::kSrIov. CreateNICSrIovClasses first collects
 * the Ethernet ports whose SRIOVState is 1. For each of them, port_functions asks the library for
 * the virtual-function list and for each function's properties. For each function that has
 * properties, make_function inserts a logical device, a logical port, allocation setting data, a
 * LAN endpoint, a VLAN endpoint and its setting data, and links them to one another and to the
 * host. It also finds the physical port's PCI device, controller and LAN endpoint through existing
 * associations and links the new instances to them. The first nonzero code stops all further work
 * and is returned up the chain.
 */
#include "agent/Catalogue_SrIov.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "access/NRV_CatalogueText.h"
#include "access/NRV_MethodWrapper.h"
#include "agent/Association_Builder.h"
#include "agent/Catalogue_Features.h"
#include "agent/Catalogue_Function.h"
#include "agent/Catalogue_Profiles.h"
#include "agent/Catalogue_Services.h"
#include "agent/ProviderAgent.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

// The Description that marks a virtual function's Ethernet port.
constexpr const char* kVirtualFunction = "SRIOV";

// The nonzero codes passed up through make_function, port_functions and CreateNICSrIovClasses to
// the feature builder; 0 means success.
constexpr int kInsertFailed = 32769;
constexpr int kNotMade = 32774;
constexpr const char* kSource = "NRVTAVO_NICSrIovSupport";

// One virtual function of a physical port, as the library reports it.
struct Virtual_Function {
  // Refers to the physical port as it sits in the agent's map; a Virtual_Function lives only while
  // its port's functions are built.
  const NRVTAVO_EthernetPort& physical;
  HBA_UINT32 index;
  std::string address;  // 16 upper-case hexadecimal digits
  RM_VF_PROPERTIES properties;
  // Formats the six MAC bytes as lower-case hex pairs joined by dashes, for example
  // "00-1a-2b-3c-4d-5e". That is 17 characters plus the terminator, which is why the buffer holds
  // 18.
  std::string mac() const {
    char text[18];
    const uint8_t* m = properties.mac;
    std::snprintf(text, sizeof text, "%02x-%02x-%02x-%02x-%02x-%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
    return text;
  }
  std::string serial() const {
    // strnlen stops at the array's size, so a serial that fills its field without a terminator is
    // still read within bounds.
    return std::string(properties.serialNumber, strnlen(properties.serialNumber, sizeof properties.serialNumber));
  }
};

// Inserts what `made` made into C's map: kNotMade when nothing was made
// (after `not_made`), kInsertFailed when the map refuses it (after
// "Insert Failed : m_<C>_map"), else 0 with `inserted` set.
template <class C>
int insert(Catalogue_Build& build, C* made, const char* not_made, Instance*& inserted) NRV_REQUIRES_DATA_LOCK {
  // `made` is null only when the maker returned null; the makers shown here always return an
  // instance.
  if (made == nullptr) {
    NRV_LOG(NRV_ERR, "%s", not_made);
    return kNotMade;
  }
  inserted = insert_instance(build.agent, made);
  return inserted ? 0 : kInsertFailed;
}

template <class A>
int link(Catalogue_Build& build, const Virtual_Function& vf, const Instance* first, const Instance* second)
    NRV_REQUIRES_DATA_LOCK {
  // Every association of one virtual function is labelled with that function's address.
  return associate<A>(build, vf.address, first, second) ? 0 : kInsertFailed;
}

NRVTAVO_NICLogicalDevice* make_device(const Catalogue_Build& build, const Virtual_Function& vf) {
  auto* d = make_hosted<NRVTAVO_NICLogicalDevice>(build, "NRVTAVO_NICLogicalDevice");
  // DeviceID is "bus:index:address"; bus 3, index 2 and address "00A0..." give "3:2:00A0...".
  d->DeviceID.set(format_text("%d:%d:%s", static_cast<int>(vf.properties.busNumber), static_cast<int>(vf.index),
                              vf.address.c_str()));
  d->BusNumber.set(static_cast<uint8>(vf.properties.busNumber));
  // FunctionNumber takes the function's list index, while ElementName shows the library's
  // functionNumber.
  d->FunctionNumber.set(static_cast<uint8>(vf.index));
  d->ElementName.set(format_text("NorvaneNIC(SRIOV)Function:%d", static_cast<int>(vf.properties.functionNumber)));
  d->IdentifyingDescriptions.set({"PhysicalMACAddress", "SerialNumber"});
  d->OtherIdentifyingInfo.set({String(vf.mac()), String(vf.serial())});
  return d;
}

NRVTAVO_EthernetPort* make_port(const Catalogue_Build& build, const Virtual_Function& vf) {
  auto* p = make_hosted<NRVTAVO_EthernetPort>(build, "NRVTAVO_EthernetPort");
  const NRVTAVO_EthernetPort& physical = vf.physical;
  // A NIC port has no Name of its own; its DeviceID names it then.
  const String& base = physical.Name.is_null() ? physical.DeviceID.value : physical.Name.value;
  p->DeviceID.set(vf.address);
  // The port name is the base name with an underscore and the index appended; "eth0" with index 1
  // gives "eth0_1".
  p->Name.set(format_text("%s_%d", base.c_str(), static_cast<int>(vf.index)));
  // is_virtual_function tests this Description to tell virtual ports apart from physical ones.
  p->Description.set(kVirtualFunction);
  p->PortNumber.set(static_cast<uint16>(vf.index));
  p->UsageRestriction.set(0);
  // 3 is not 1, so CreateNICSrIovClasses never counts a virtual port as enabled when it scans the
  // map again.
  p->SRIOVState.set(3);
  p->StatusDescriptions.set({"Unknown"});
  p->PermanentAddress.set(vf.mac());
  const auto& descriptions = physical.IdentifyingDescriptions.value;
  // The serial-and-sub-adapter identification is copied only when the physical port's first
  // description is that label and it has a value to copy.
  if (!descriptions.empty() && descriptions[0] == "SerialNumber + Sub-AdapterID" &&
      !physical.OtherIdentifyingInfo.value.empty()) {
    p->IdentifyingDescriptions.set({"SerialNumber + Sub-AdapterID"});
    p->OtherIdentifyingInfo.set({physical.OtherIdentifyingInfo.value[0]});
  }
  return p;
}

NRVTAVO_VFAllocationSettingData* make_allocation(const Virtual_Function& vf) {
  auto* a = NRVTAVO_VFAllocationSettingData::create(true);
  // Keyed by the function's address, so each virtual function gets its own setting data;
  // ElementName repeats the key.
  a->InstanceID.set(format_text("NRV:EthernetPortAllocationSettingData:%s", vf.address.c_str()));
  a->ElementName.set(a->InstanceID.value);
  a->ResourceType.set(11);
  a->ConsumerVisibility.set(3);
  a->MappingBehavior.set(2);
  a->Address.set(vf.mac());
  return a;
}

NRVTAVO_LANEndpoint* make_lan(const Catalogue_Build& build, const Virtual_Function& vf) {
  auto* lan = make_hosted<NRVTAVO_LANEndpoint>(build, "NRVTAVO_LANEndpoint");
  lan->Name.set(vf.address);
  lan->ElementName.set(format_text("LAN Endpoint:%s", vf.address.c_str()));
  lan->MACAddress.set(vf.mac());
  lan->ProtocolIFType.set(6);  // ethernetCsmacd
  lan->OtherTypeDescription.set("Ethernet");
  lan->EnabledState.set(2);
  return lan;
}

NRVTAVO_VLANEndpoint* make_vlan(const Catalogue_Build& build, const Virtual_Function& vf) {
  auto* vlan = make_hosted<NRVTAVO_VLANEndpoint>(build, "NRVTAVO_VLANEndpoint");
  vlan->Name.set(format_text("VLAN Endpoint:%s", vf.address.c_str()));
  vlan->ElementName.set(vlan->Name.value);
  vlan->OtherTypeDescription.set("vNIC");
  vlan->EnabledState.set(2);
  return vlan;
}

NRVTAVO_VLANEndpointSettingData* make_vlan_setting(const Virtual_Function& vf) {
  auto* s = NRVTAVO_VLANEndpointSettingData::create(true);
  // The key joins the card serial reported for the function with its address; the access VLAN
  // comes from the library's properties.
  s->InstanceID.set(format_text("NRV:VLANEndpointSettingData TAVO:%s:VNIC:%s", vf.serial().c_str(), vf.address.c_str()));
  s->ElementName.set(format_text("VLAN EndpointSettingData:%s", vf.address.c_str()));
  s->AccessVLAN.set(vf.properties.vlanId);
  return s;
}

// The far end, in C's map, of the first association A that names `end` in
// `role` (the physical port's PCI device, controller and LAN endpoint, as
// the port build tied them), or null.
template <class A, class C, class Far>
Instance* partner(ProviderAgent& agent, const Instance* end, const char* role, Far* A::*far) NRV_REQUIRES_DATA_LOCK {
  Instance_Map& links = agent_map<A>(agent);
  // Visits the associations of class A that name `end` in `role`. It stops at the first one whose
  // far reference is set, even when C's map then answers null for that reference.
  for (size_t i : links.referring_to(end, role)) {
    const auto* link = static_cast<const A*>(links[i]);
    if (link->*far != nullptr) return agent_map<C>(agent).lookup(link->*far);
  }
  return nullptr;
}

// Everything of one virtual function, in order; 0 or the failure.
int make_function(Catalogue_Build& build, const Virtual_Function& vf) NRV_REQUIRES_DATA_LOCK {
  ProviderAgent& agent = build.agent;
  NRV_LOG(NRV_DBG, "NRVTAVO_NICSrIovSupport::Creating NRVTAVO_NICLogicalDevice instance for: %u", vf.index);
  Instance *device = nullptr, *port = nullptr, *allocation = nullptr, *lan = nullptr, *vlan = nullptr,
           *vlan_setting = nullptr;
  // The device, the port and the allocation are made first, because the links that follow need
  // them.
  int failed = insert(build, make_device(build, vf), "Failed to create NIC Logical Device instance", device);
  if (failed) return failed;
  NRV_LOG(NRV_DBG, "NRVTAVO_NICSrIovSupport::Created NRVTAVO_NICLogicalDevice ");
  if ((failed = insert(build, make_port(build, vf), "Failed to create LogicalEthPortInst", port))) return failed;
  NRV_LOG(NRV_DBG, "NRVTAVO_NICSrIovSupport::Created NRVTAVO_LogicalEthernetPort ");
  if ((failed = insert(build, make_allocation(vf), "Failed to create VFAllocationSettingDataInstance", allocation)))
    return failed;
  NRV_LOG(NRV_DBG, "NRVTAVO_NICSrIovSupport::Created VF allocation setting data ");
  if ((failed = link<NRVTAVO_VFElementSettingData>(build, vf, port, allocation))) return failed;
  NRV_LOG(NRV_DBG, "NRVTAVO_NICSrIovSupport::Created VF element setting data ");
  const Instance* physical = &vf.physical;
  // Each of the three links to the physical port's partners is made only when that partner exists;
  // a missing partner is not a failure.
  if (const Instance* pci = partner<NRVTAVO_ConcreteIdentity, NRVTAVO_PCIDevice>(
          agent, physical, "SystemElement", &NRVTAVO_ConcreteIdentity::SameElement))
    if ((failed = link<NRVTAVO_NICControlledBy>(build, vf, pci, device))) return failed;
  if (const Instance* controller = partner<NRVTAVO_ControlledBy, NRVTAVO_PortController>(
          agent, physical, "Dependent", &NRVTAVO_ControlledBy::Antecedent))
    if ((failed = link<NRVTAVO_ControlledBy>(build, vf, controller, port))) return failed;
  if ((failed = insert(build, make_lan(build, vf), "Failed to create LANEndpoint", lan))) return failed;
  if (const Instance* physical_lan = partner<NRVTAVO_NICSAPImplementation, NRVTAVO_LANEndpoint>(
          agent, physical, "Antecedent", &NRVTAVO_NICSAPImplementation::Dependent))
    if ((failed = link<NRVTAVO_VFActiveConnection>(build, vf, physical_lan, lan))) return failed;
  // The || chain stops at the first nonzero code, and that code is returned; the same holds for
  // the VLAN chain below.
  if ((failed = link<NRVTAVO_NICSAPImplementation>(build, vf, port, lan)) ||
      (failed = link<NRVTAVO_EthernetPortSystemDevice>(build, vf, build.host, port)) ||
      (failed = link<NRVTAVO_HostedLANEndpoint>(build, vf, build.host, lan)))
    return failed;
  if ((failed = insert(build, make_vlan(build, vf), "Failed to create VLANEndpoint", vlan)) ||
      (failed = link<NRVTAVO_VFBindsToLANEndpoint>(build, vf, lan, vlan)) ||
      (failed = link<NRVTAVO_HostedVLANEndpoint>(build, vf, build.host, vlan)) ||
      (failed = insert(build, make_vlan_setting(vf), "Failed to create VLANEndpointSettingData", vlan_setting)) ||
      (failed = link<NRVTAVO_VLANSettingData>(build, vf, vlan, vlan_setting)))
    return failed;
  if ((failed = link<NRVTAVO_LogicalConcreteIdentity>(build, vf, port, device))) return failed;
  if ((failed = link<NRVTAVO_SystemVirtualPCIDevice>(build, vf, build.host, device))) return failed;
  NRV_LOG(NRV_DBG, "SystemVirtualPCIDevice created and inserted in map");
  // Without a PCI Device profile in the agent, the conformance link is skipped and the function
  // still succeeds.
  if (Instance* profile = find_profile(agent, Profile::kPCIDevice)) {
    NRV_LOG(NRV_DBG, "Got NRVTAVO_RegisteredProfile in the map (%s)", "NRV:PCI Device");
    if ((failed = link<NRVTAVO_PCIDeviceConformsToProfile>(build, vf, profile, device))) return failed;
  }
  NRV_LOG(NRV_DBG, "NRVTAVO_NICSrIovSupport::Succesfully created classes for VF: %s", vf.address.c_str());
  return 0;
}

// The virtual functions of one physical port; 0 or the failure.
int port_functions(Catalogue_Build& build, const NRVTAVO_EthernetPort& physical) NRV_REQUIRES_DATA_LOCK {
  const std::string id = physical.DeviceID.value.str();
  HBA_NAME name{};
  // A port whose handle cannot be made returns kInsertFailed, which stops every remaining port.
  if (!port_handle(id, name, "NRVTAVO_NICSrIovSupport::CreateNICSrIovClasses::Id2HBAName failed",
                   "NRVTAVO_NICSrIovSupport::CreateNICSrIovClasses::str2HBAName failed"))
    return kInsertFailed;
  std::vector<RM_VF_ENTRY> functions;
  // A failed or empty listing only skips this port, and the build goes on with the next one.
  if (const RM_STATUS status = NRV_MethodWrapper::GetVirtualFuncList(name, functions); status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_DBG, "NRVTAVO_NICSrIovSupport::Failure in listing virtual function list for port: %s, Rm Error: [ %d ]",
            id.c_str(), static_cast<int>(status));
    return 0;
  }
  if (functions.empty()) {
    NRV_LOG(NRV_DBG,
            "NRVTAVO_NICSrIovSupport:: Need not create classes since virtual function list for port: %s is not present",
            id.c_str());
    return 0;
  }
  NRV_LOG(NRV_DBG, "NRVTAVO_NICSrIovSupport::No of virtual functions: [ %d ] for %s", static_cast<int>(functions.size()),
          id.c_str());
  for (const RM_VF_ENTRY& entry : functions) {
    char address[kHbaNamePlainSize];
    // HBAName2string writes into the local buffer, and its text is copied into vf.address before
    // the buffer leaves scope. The properties start empty and are filled below.
    Virtual_Function vf{physical, entry.index, HBAName2string(entry.address, address), {}};
    NRV_LOG(NRV_DBG, "NRVTAVO_NICSrIovSupport::Virtual Function Address: %s ", vf.address.c_str());
    std::optional<RM_VF_PROPERTIES> properties;
    // A function whose properties cannot be read, or come back absent, is skipped on its own
    // without failing the port.
    if (const RM_STATUS status = NRV_MethodWrapper::GetVirtualFuncPropertyList(name, entry.index, properties);
        status != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_DBG,
              "NRVTAVO_NICSrIovSupport::Failure in listing virtual function property list for port: %s and index: %d, "
              "Rm Error: %d",
              id.c_str(), static_cast<int>(entry.index), static_cast<int>(status));
      continue;
    }
    if (!properties) {
      NRV_LOG(NRV_DBG, "No VF properties available for VF: %s", vf.address.c_str());
      continue;
    }
    vf.properties = *properties;
    // The first failing function stops the remaining functions of this port and all later ports.
    if (const int failed = make_function(build, vf)) return failed;
  }
  return 0;
}

// The function view is ignored: one call builds the virtual functions of every enabled port.
int sriov_feature(Catalogue_Build& build, const Function_View*) NRV_REQUIRES_DATA_LOCK {
  return CreateNICSrIovClasses(build);
}

// The comma expression registers the builder during this file's static initialization; the stored
// true is only a carrier.
const bool kRegistered = (set_feature_builder(Feature::kSrIov, sriov_feature), true);

}  // namespace

// Matches the Description that make_port writes on every virtual port.
bool is_virtual_function(const NRVTAVO_EthernetPort& port) { return port.Description.value == kVirtualFunction; }

int CreateNICSrIovClasses(Catalogue_Build& build) {
  NRV_LOG(NRV_DBG, "NRVTAVO_NICSrIovSupport::CreateNICSrIovClasses");
  Instance_Map& ports = build.agent.m_NRVTAVO_EthernetPort_map;
  // The physical ports first: the logical ports join the same map.
  std::vector<const NRVTAVO_EthernetPort*> enabled;
  for (size_t i = 0; i < ports.size(); ++i) {
    const auto* port = static_cast<const NRVTAVO_EthernetPort*>(ports[i]);
    // Empty entries in the map are skipped.
    if (port == nullptr) continue;
    NRV_LOG(NRV_DBG, "EthernetPort WWPN: %s", port->DeviceID.value.c_str());
    // A null SRIOVState counts as disabled, just like any value other than 1.
    if (port->SRIOVState.is_null() || port->SRIOVState.value != 1)
      NRV_LOG(NRV_DBG, "NRVTAVO_NICSrIovSupport::SR-IOV State Disabled ");
    else
      enabled.push_back(port);
  }
  for (const NRVTAVO_EthernetPort* port : enabled)
    if (const int failed = port_functions(build, *port)) return failed;
  return 0;
}

}  // namespace cimple
