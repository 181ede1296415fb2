// The channel-management part of the catalogue: the host's
// NRVTAVO_ChannelMgmtService, one NRVTAVO_ChannelSettingData per channel
// (virtual NIC function) of every channel-capable Ethernet port, each tied to
// the service, the service's links to the host and to the chips behind those
// ports; and the
// NIC ports the library reports dead (NRVTAVO_DownEthernetPort), which the
// dump service accepts for a core dump.
//
// Contract: m_DataMutex held; run after the Ethernet ports exist (and the
// host system).  The builders log and skip what they cannot read; a refused
// insert ends the channel builder with 32769.  Ports whose function text
// names SR-IOV are not channel ports.  Within one run, a physical port whose
// channels are already published is skipped (two functions on one port name
// the same channels).
#pragma once

#include <string>

#include "agent/Catalogue_Build.h"
#include "agent/Catalogue_Function.h"

namespace cimple {

// Feature builders (Feature::kChannelManagement, Feature::kDownPorts).
int create_channel_classes(Catalogue_Build& build, const Function_View* unused) NRV_REQUIRES_DATA_LOCK;
int create_down_ports(Catalogue_Build& build, const Function_View* unused) NRV_REQUIRES_DATA_LOCK;

// After a change of management mode or channel types: every channel setting
// and its links are replaced by what the library reports now (keys are stable,
// so a client's paths stay valid).  0, or the builder's failure.
int rebuild_channel_classes(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK;

// A channel's MAC as its setting data shows it ("%02x-" six times) and the
// device identifier it is named by (the MAC and two zero bytes, 16 upper-case
// digits).
std::string channel_mac_text(const uint8_t* mac);
std::string channel_device_id(const uint8_t* mac);

}  // namespace cimple
