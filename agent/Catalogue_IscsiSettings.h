// The iSCSI setting service's part of the catalogue: the service, and for
// every iSCSI Ethernet port (Name "iscsi") its boot flag, QoS limits,
// initiator properties and login options as setting data, each tied to the
// service and to the port or the iSCSI driver; then the iSNS servers of every
// port (rebuild_isns, which the iSNS writes run again after a change).
//
// Contract: m_DataMutex held.  The maps filled here survive the clearing of
// the adapter catalogue; these builders empty them before they refill them.
// A CHAP secret never reaches an instance: the setting data says that one is
// set (kSecretSet), never what it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/RM_Types.h"
#include "agent/Catalogue_Build.h"

namespace cimple {

class NRVTAVO_ISCSIInitiatorPropertiesData;

// What a secret property shows when the adapter holds a secret.
inline constexpr const char* kSecretSet = "********";

// AuthMethod texts: "None", "One-Way CHAP", "Mutual CHAP"; null for another code.
const char* auth_method_name(uint32_t code);
// The code of an AuthMethod text, case ignored; nothing for another text.
std::optional<uint32_t> auth_method_code(std::string_view name);

// What the initiator-properties data shows of the library's record.
void take_initiator_properties(NRVTAVO_ISCSIInitiatorPropertiesData& data,
                               const RM_ISCSI_INITIATOR_PROPERTIES& record);

// The catalogue's iSCSI Ethernet ports (Name "iscsi").
std::vector<Instance*> iscsi_ethernet_ports(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK;
// The iSCSI driver's identity: the software identity whose first
// classification text is "CNA iSCSI Driver"; null when there is none.
Instance* iscsi_driver_identity(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK;

// Inside updateAdapterMaps, after the iSCSI driver identity and Ethernet
// ports: 0, or 32769 when either is missing or the service is refused.
int build_iscsi_settings(Catalogue_Build& build) NRV_REQUIRES_DATA_LOCK;

// Empties the iSNS classes and makes them again from each port's server list:
// a server data per server, and the port's iSNS data when it has exactly one.
// 0, or 32769 when the service or the driver identity is missing.
int rebuild_isns(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK;

}  // namespace cimple
