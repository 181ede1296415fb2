// UpdateVNICInfo: adds the channel (virtual NIC) identity of every NIC
// function to the identifying information of its Ethernet port and of the FC
// ports on the same physical port: the adapter's channel mode, the physical
// port number and, in a channel mode, the function's place among the PCI
// functions.
//
// Contract: m_DataMutex held; runs after the ports are built.  Answers 0, or
// 32769 when a port's name cannot be converted (ports not yet reached keep
// their identities).  Linear in the number of ports: ports are grouped by
// physical port once, and a function's place is found by binary search.
#pragma once

#include "agent/ProviderAgent.h"

namespace cimple {

int UpdateVNICInfo(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK;

}  // namespace cimple
