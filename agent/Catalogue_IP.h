// The IP side of a NIC port: its IPv4 protocol endpoint and the IP interface
// classes around it (capabilities, assignment setting data, the default
// gateway, the IP configuration service and the IP Interface profile); the
// assignment setting data and gateway of an iSCSI function's endpoint too,
// and the values a client staged on a static assignment until they are
// applied.
//
// Contract: m_DataMutex held; build.ip_service made (may be null, then the
// service association is skipped).  A port without an IPv4 address gets no
// endpoint.  Answers false ("CreateIPInterfaceInstances failed" logged by the
// caller) when an instance of the interface could not be made.
#pragma once

#include <string>

#include "agent/Catalogue_Build.h"
#include "agent/Catalogue_Function.h"
#include "schema/NRVTAVO_StaticIPAssignmentSettingData.h"

namespace cimple {

bool create_ip_endpoint(Catalogue_Build& build, const Function_View& function, Instance* ethernet_port,
                        Instance* lan_endpoint) NRV_REQUIRES_DATA_LOCK;

// What the adapter says of an IPv4 interface.
struct Ip_Interface {
  std::string address, netmask, gateway;  // dotted; empty when not read
  bool vlan_known = false;                // the VLAN values below were read
  uint32 vlan_id = 0, vlan_enabled = 0, priority = 0;
};

// The endpoint's assignment setting data for the interface named `interface`
// and, unless `dhcp`, its static assignment carrying `values` (or the values
// a client staged on it), with their associations; and, when the interface
// has one, its default gateway.  False when an instance could not be made.
bool create_ip_assignment(Catalogue_Build& build, Instance* endpoint, const std::string& interface,
                          const Ip_Interface& values, bool dhcp) NRV_REQUIRES_DATA_LOCK;

// Staged values: a modify of a static assignment keeps them here too, so a
// rebuild before the apply publishes them again instead of the adapter's
// (the apply then writes what the client staged, never the old values);
// the apply forgets them once the adapter took them.
void stage_static_ip(ProviderAgent& agent, const NRVTAVO_StaticIPAssignmentSettingData& setting)
    NRV_REQUIRES_DATA_LOCK;
void forget_staged_ip(ProviderAgent& agent, const std::string& instance_id) NRV_REQUIRES_DATA_LOCK;

}  // namespace cimple
