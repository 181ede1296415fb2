// The three cache settings of the provider (cache time-out, adapter refresh,
// SAN refresh) as NRVTAVO_ProviderConfigSetting instances: their fixed rows
// and the builder that publishes them from the agent's configuration.
#pragma once

#include <cstddef>
#include <cstdint>

#include "agent/ProviderAgent.h"

namespace cimple {

// One published setting; its position in kProviderConfigRows is its identity.
struct Provider_Config_Row {
  const char* param;
  const char* description;
  uint32_t low, high, def;
};

extern const Provider_Config_Row kProviderConfigRows[3];

// Inserts the three instances, in their fixed order, from the agent's
// configuration.  m_DataMutex held.  False (after "Insert Failed : ..." at
// NRV_CRIT) when the map refuses one; the refused instance is destroyed.
bool insertProviderConfigSettings(ProviderAgent& agent) NRV_REQUIRES_DATA_LOCK;

}  // namespace cimple
