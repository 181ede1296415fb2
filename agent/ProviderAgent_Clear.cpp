// Emptying the catalogue: the adapter groups and the SAN groups of
// Catalogue_Groups.h, each announced by its log texts, walked from one table.
#include <exception>
#include <initializer_list>

#include "agent/Catalogue_Groups.h"
#include "agent/ProviderAgent.h"
#include "logging/Log.h"

namespace cimple {

namespace {

using Map_Member = Instance_Map ProviderAgent::*;

// Each entry of a group macro becomes a pointer to the agent's m_<C>_map member followed by a
// comma, so the macro expands into an initializer list of member pointers.
#define NRV_AGENT_MAP_MEMBER(C) &ProviderAgent::m_##C##_map,

// Each table is fixed at compile time and holds its maps in the order its group macro lists them.
constexpr Map_Member kHostMaps[] = {NRV_HOST_MAPS(NRV_AGENT_MAP_MEMBER)};
constexpr Map_Member kRecordLogMaps[] = {NRV_RECORD_LOG_MAPS(NRV_AGENT_MAP_MEMBER)};
constexpr Map_Member kNicMaps[] = {NRV_NIC_MAPS(NRV_AGENT_MAP_MEMBER)};
constexpr Map_Member kSoftwareServiceMaps[] = {NRV_SOFTWARE_SERVICE_MAPS(NRV_AGENT_MAP_MEMBER)};
constexpr Map_Member kSoftwareUpdateMaps[] = {NRV_SOFTWARE_UPDATE_MAPS(NRV_AGENT_MAP_MEMBER)};
constexpr Map_Member kDiagnosticMaps[] = {NRV_DIAGNOSTIC_MAPS(NRV_AGENT_MAP_MEMBER)};
constexpr Map_Member kFcoeMaps[] = {NRV_FCOE_MAPS(NRV_AGENT_MAP_MEMBER)};
constexpr Map_Member kIscsiMaps[] = {NRV_ISCSI_MAPS(NRV_AGENT_MAP_MEMBER)};
constexpr Map_Member kSanFcoeMaps[] = {NRV_SAN_FCOE_MAPS(NRV_AGENT_MAP_MEMBER)};
constexpr Map_Member kSanIscsiMaps[] = {NRV_SAN_ISCSI_MAPS(NRV_AGENT_MAP_MEMBER)};

#undef NRV_AGENT_MAP_MEMBER

// begin and end form a half-open range into one of the tables above.
struct Map_Group {
  const char* before;  // logged before the group, when set
  const Map_Member* begin;
  const Map_Member* end;
  const char* after;   // logged after the group, when set
};

// N is deduced from the array reference, so end is always one past the table's last entry; a
// four-entry table gives maps to maps + 4.
template <size_t N>
constexpr Map_Group group(const char* before, const Map_Member (&maps)[N], const char* after = nullptr) {
  return {before, maps, maps + N, after};
}

// clearAdapterMaps, in order.
constexpr Map_Group kAdapterGroups[] = {
    group(nullptr, kHostMaps),
    group("Clearing Record Log maps", kRecordLogMaps),
    group("Clearing NIC maps", kNicMaps),
    group("Clearing SoftwareUpdate maps", kSoftwareServiceMaps),
    group("Clearing Software Update maps", kSoftwareUpdateMaps),
    group("Clearing NRV CDM maps", kDiagnosticMaps, "Done with Clearing CDM maps"),
    group("Clearing NRVTAVO FCOE maps", kFcoeMaps, "Done with Clearing FCOE maps"),
    group("Clearing NRVTAVO iSCSI maps", kIscsiMaps, "Done with Clearing iSCSI maps"),
};

// A null text skips its log line. If a clear throws, the rest of the group and the `after` line
// are skipped, and the exception goes to the caller.
void clear_group(ProviderAgent& agent, const Map_Group& g) NRV_REQUIRES(ProviderAgent::m_DataMutex) {
  if (g.before) NRV_LOG(NRV_DBG, "%s", g.before);
  for (const Map_Member* m = g.begin; m != g.end; ++m) (agent.*(*m)).clear();
  if (g.after) NRV_LOG(NRV_DBG, "%s", g.after);
}

}  // namespace

// Each part takes its ready mutex before m_DataMutex, the same order buildAdapterPart uses. The
// scopes release the adapter locks before the SAN locks are taken, so both ready mutexes are never
// held together.
void ProviderAgent::ClearMaps() {
  NRV_LOG(NRV_DBG, "Entered ClearMaps()");
  {
    Unique_Lock maps_ready(m_AdapterMapsReadyMutex);
    Auto_Mutex data(m_DataMutex);
    clearAdapterMaps();
  }
  {
    Unique_Lock san_ready(m_SANMapsReadyMutex);
    Auto_Mutex data(m_DataMutex);
    clearSANMaps();
  }
  NRV_LOG(NRV_DBG, "Exiting ClearMaps()");
}

void ProviderAgent::clearAdapterMaps() {
  NRV_LOG(NRV_DBG, "PERF: Entered clearAdapterMaps()");
  // A single try covers all groups, so an exception stops every later group. The exception is
  // logged and not rethrown.
  try {
    for (const Map_Group& g : kAdapterGroups) clear_group(*this, g);
  } catch (...) {
    NRV_LOG(NRV_ERR, "Error in clearAdapterMaps()");
  }
  NRV_LOG(NRV_DBG, "Exiting clearAdapterMaps()");
}

// The group list is a temporary initializer_list that lives for the whole loop, and the FCoE group
// has no log of its own before it.
void ProviderAgent::clearSANMaps() {
  NRV_LOG(NRV_DBG, "PERF: Entered FCoE clearSANMaps()");
  // One part failing must not keep the other's instances alive.
  for (const Map_Group& g : {group(nullptr, kSanFcoeMaps),
                             group("PERF: Entered iSCSI clearSANMaps()", kSanIscsiMaps)}) {
    try {
      clear_group(*this, g);
    } catch (...) {
      NRV_LOG(NRV_ERR, "Error in FCoE clearSANMaps()");
    }
  }
  NRV_LOG(NRV_DBG, "Exiting clearSANMaps()");
}

}  // namespace cimple
