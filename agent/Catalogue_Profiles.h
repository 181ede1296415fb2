// The registered profiles of the module (in "root/pg_interop"), made once per
// build and found again by name, and their conformance to the host system.
//
// Contract: m_DataMutex held.  A profile lives in the RegisteredProfile map
// until the next rebuild; the answers point into that map.
#pragma once

#include <cstdint>

#include "agent/Catalogue_Build.h"

namespace cimple {

// The registered profiles the module advertises:
// X(enumerator, name, organization (2 DMTF, 11 SNIA), version).
#define NRV_REGISTERED_PROFILES(X)                                      \
  X(kProfileRegistration, "Profile Registration", 2, "1.0.0")           \
  X(kEthernetPort, "Ethernet Port", 2, "1.0.0")                         \
  X(kHostLANNetworkPort, "Host LAN Network Port", 2, "1.0.0")           \
  X(kPCIDevice, "PCI Device", 2, "1.0.0")                               \
  X(kPhysicalAsset, "Physical Asset", 2, "1.0.2")                       \
  X(kSoftwareInventory, "Software Inventory", 2, "1.0.0")               \
  X(kSoftware, "Software", 11, "1.2.0")                                 \
  X(kSoftwareUpdate, "Software Update", 2, "1.0.0")                     \
  X(kHostDiscoveredResources, "Host Discovered Resources", 11, "1.2.0") \
  X(kAccessPoints, "Access Points", 11, "1.3.0")                        \
  X(kRecordLog, "Record Log", 2, "1.0.1")                               \
  X(kFCoEInitiatorPorts, "FCoE Initiator Ports", 11, "1.0.0")           \
  X(kStorageHBA, "Storage HBA", 11, "1.4.0")                            \
  X(kIPInterface, "IP Interface", 2, "1.0.1")                           \
  X(kDiagnostics, "Diagnostics", 2, "2.0")                              \
  X(kISCSIInitiator, "iSCSI Initiator", 11, "1.2.0")                    \
  X(kISCSIInitiatorPorts, "iSCSI Initiator Ports", 11, "1.5.0")

enum class Profile : uint8_t {
#define NRV_PROFILE_ENUMERATOR(name, text, organization, version) name,
  NRV_REGISTERED_PROFILES(NRV_PROFILE_ENUMERATOR)
#undef NRV_PROFILE_ENUMERATOR
};

struct Profile_Row {
  const char* name;
  uint16_t organization;  // 2 DMTF, 11 SNIA
  const char* version;
};
const Profile_Row& profile_row(Profile profile);

// The profile of that name in the map, else a new one; null when the map
// refuses it ("Insert Failed : m_NRVTAVO_RegisteredProfile_map").
Instance* createRegisteredProfile(ProviderAgent& agent, const char* name, uint16_t organization, const char* version)
    NRV_REQUIRES_DATA_LOCK;
Instance* createRegisteredProfile(ProviderAgent& agent, Profile profile) NRV_REQUIRES_DATA_LOCK;
// The profile if the map holds it, else null (nothing is made).
Instance* find_profile(ProviderAgent& agent, Profile profile) NRV_REQUIRES_DATA_LOCK;

// The profile, then its conformance to the host system when the module made
// the host itself (the platform's host speaks for itself otherwise).
Instance* register_host_profile(Catalogue_Build& build, Profile profile) NRV_REQUIRES_DATA_LOCK;

}  // namespace cimple
