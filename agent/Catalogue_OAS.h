// The optimized-access-storage (OAS) LUN settings of the catalogue: entries of
// the driver-parameter map (ParameterName "OAS") linked to the driver-parameter
// service and to the FC port that is their initiator.  The one place that
// publishes and withdraws them, for the catalogue build (the settings the
// adapter reports) and for the services that create and delete them.
//
// Contract: m_DataMutex held for every call.
#pragma once

#include <cstddef>
#include <string>

#include "agent/ProviderAgent.h"
#include "data/OAS_Setting_Id.h"

namespace cimple {

class ProviderAgent;
struct Instance;

// Inserts a new OAS setting for `id` and links it.  The setting, now owned by
// the map, or null when an entry with its keys exists ("Insert Failed :
// m_NRVTAVO_DriverParameterSettingData_map" at NRV_CRIT).  A missing FC
// port only leaves the port link out (logged at NRV_WARN).
Instance* publishOASSetting(ProviderAgent& agent, const OAS_Setting_Id& id) NRV_REQUIRES_DATA_LOCK;

// Removes the OAS setting at `index` of the driver-parameter map and every
// association that refers to it.  False when it lacked one of its two
// associations (it is removed all the same).
bool withdrawOASSetting(ProviderAgent& agent, size_t index) NRV_REQUIRES_DATA_LOCK;

// Publishes the OAS settings the adapter reports for the FCoE port `portName`
// (16 hex digits); the catalogue build calls it once per port, after the
// port and the driver-parameter service exist.
void publishAdapterOASSettings(ProviderAgent& agent, const std::string& portName) NRV_REQUIRES_DATA_LOCK;

}  // namespace cimple
