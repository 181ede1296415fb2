// The SR-IOV virtual functions of the catalogue's Ethernet ports: for every
// physical port whose SRIOVState is 1, each virtual function the library
// lists (with its properties) becomes a NIC logical device with a logical
// Ethernet port (Description "SRIOV", SRIOVState 3), its allocation setting
// data, a LAN and a VLAN endpoint, and the associations that tie them to the
// physical port's endpoint, PCI device and controller, the host and the PCI
// Device profile.  Registered as the builder of Feature::kSrIov.
//
// Contract: m_DataMutex held, inside updateAdapterMaps, after every port is
// made.  Answers 0; 32769 when a port name does not convert or an insert is
// refused; 32774 when an instance cannot be made.  A port whose list or a
// function whose properties cannot be read is passed over (logged).
#pragma once

#include "agent/Catalogue_Build.h"

namespace cimple {

int CreateNICSrIovClasses(Catalogue_Build& build) NRV_REQUIRES_DATA_LOCK;

struct NRVTAVO_EthernetPort;

// Whether a catalogue Ethernet port is a virtual function's: it names no
// adapter port, so no firmware, dump or port action is aimed at it.
bool is_virtual_function(const NRVTAVO_EthernetPort& port);

}  // namespace cimple
