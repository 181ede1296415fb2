// The physical side of the catalogue: one card (with its physical package,
// product and flash contents) per serial number, one chip per chip tag, and
// one connector and port controller per physical port, however many PCI
// functions share them.  The first function that names one makes it and its
// associations; later functions find it in the build's indexes.
//
// Contract: m_DataMutex held; build.host, build.chassis and the host's
// profiles (Access Points and Host Discovered Resources included) made.  A null answer has been logged ("CreateTAVOCardInstance
// failed", "CreateTAVOChipInstance failed"); the caller skips the function.
#pragma once

#include "agent/Catalogue_Build.h"
#include "agent/Catalogue_Function.h"
#include "schema/NRVTAVO_PortController.h"

namespace cimple {

Card_Entry* ensure_card(Catalogue_Build& build, const Function_View& function) NRV_REQUIRES_DATA_LOCK;
Chip_Entry* ensure_chip(Catalogue_Build& build, const Function_View& function, Card_Entry& card) NRV_REQUIRES_DATA_LOCK;
// `storage` names the profile a new port controller conforms to: Storage HBA
// for a port first seen through an FCoE function, else Host LAN Network Port.
// A refused conformance throws std::runtime_error when `strict` (the FCoE
// step ends the build on it).
Physical_Port_Entry* ensure_physical_port(Catalogue_Build& build, const Function_View& function, Card_Entry& card,
                                          Chip_Entry& chip, bool storage, bool strict) NRV_REQUIRES_DATA_LOCK;

// Reads the speed settings of the physical port reached through `port`
// (GetPhyPortSpeedAttributesValues) and publishes them on `controller`:
// InterfaceType, AutoNegSupportedSpeeds, ForceSupportedSpeeds,
// ConfiguredPortSpeed, PortSpeedMode, DACCableLength.  False, the controller
// unchanged, when the read fails.
bool update_speed_settings(NRVTAVO_PortController& controller, const HBA_NAME& port);

}  // namespace cimple
