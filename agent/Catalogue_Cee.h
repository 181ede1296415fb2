// The converged-Ethernet (DCB) part of the catalogue: one NRVTAVO_CEEService
// for the host (hosted by it, affecting every port controller and the CNA
// driver) and, for each port controller whose physical port runs DCB, its
// DCBX/LLDP data and its active and configured priority-group data, each
// tied to the service and to the controller.  DCB belongs to the physical
// port: the functions on one port share the port controller's instances.
//
// Contract: m_DataMutex held.  CreateCeeClasses answers 0, or 32769 when an
// insert was refused or a port's classes could not be made (library failures
// skip that port; what was inserted stays).  clearFirst empties the ten CEE
// maps first: only with a build that has made no CEE instance yet (its key
// copies would outlive them).  A controller is found by the
// "SerialNumber:PhysicalPortNumber" entry it shares with its ports.
#pragma once

#include <array>
#include <cstdint>

#include "agent/Catalogue_Build.h"
#include "framework/Array.h"
#include "schema/NRVTAVO_PGData.h"

namespace cimple {

// portKind of CreateCeeClasses.
enum Cee_Port_Kind : int { kCeeNicPorts = 0, kCeeFcoePorts = 1, kCeeIscsiPorts = 2 };
inline constexpr int kCeeFailed = 32769;

int CreateCeeClasses(Catalogue_Build& build, bool clearFirst, int portKind) NRV_REQUIRES_DATA_LOCK;

// After a change of a port's DCB settings: the CEE classes made anew for the
// NIC, FCoE and iSCSI ports, in a build of their own; 0 or the first failure
// (each logged with its kind).
int rebuild_cee_classes(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK;

// How a DCBX or LLDP state shows: "Enabled" (non-zero) or "Disabled".
const char* cee_state_text(uint32_t value);

// Priorities 0..7 as a bitmap (bit p: priority p) and back, in ascending
// order.  The caller checks the range: a priority above 7 is not in a bitmap.
uint8_t priority_bitmap(const Array<uint32>& priorities);
Array<uint32> priorities_of(uint8_t bitmap);

// The group arrays of NRVTAVO_PGData in the order of the library's bitmaps:
// PriorityGroupOne .. PriorityGroupEight (groups 0..7), then PriorityGroupFifteen.
inline constexpr std::array<Property<Array<uint32>> NRVTAVO_PGData::*, 9> priority_groups() {
  using PG = NRVTAVO_PGData;
  return {&PG::PriorityGroupOne,   &PG::PriorityGroupTwo,   &PG::PriorityGroupThree,
          &PG::PriorityGroupFour,  &PG::PriorityGroupFive,  &PG::PriorityGroupSix,
          &PG::PriorityGroupSeven, &PG::PriorityGroupEight, &PG::PriorityGroupFifteen};
}

}  // namespace cimple
