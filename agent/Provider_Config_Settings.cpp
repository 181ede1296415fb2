/*
 * Publishes the provider's three cache settings as NRVTAVO_ProviderConfigSetting instances. Each
 * fixed row of kProviderConfigRows gives a setting's name, description, range and default. The
 * current value at the same index comes from the agent's configuration file, and
 * insertProviderConfigSettings inserts the instances in row order.
 */
#include "agent/Provider_Config_Settings.h"

#include <iterator>
#include <string>

#include "agent/ProviderAgent.h"
#include "logging/Log.h"
#include "schema/NRVTAVO_ProviderConfigSetting.h"

namespace cimple {

// Each row is param, description, low, high, def, so cachetimeout ranges from 5 to 30 with default
// 10. The order must match the `current` array below: index 0 is the cache time-out, 1 the adapter
// refresh, 2 the SAN refresh.
const Provider_Config_Row kProviderConfigRows[3] = {
    {"cachetimeout", "This setting defines the timeout value of Norvane CIM Provider's internal cache", 5, 30, 10},
    {"adapterrefresh",
     "This setting represents the Adapter data refresh setting value of Norvane CIM Provider's internal cache", 0,
     1, 0},
    {"sanrefresh",
     "This setting represents the SAN data refresh setting value of Norvane CIM Provider's internal cache", 0, 1,
     1},
};

namespace {

using Setting = NRVTAVO_ProviderConfigSetting;

// The key is a fixed prefix plus the row's param, so "cachetimeout" gives InstanceID "Norvane TAVO
// Provider:cachetimeout".
Setting* make_setting(const Provider_Config_Row& row, uint32_t current) {
  Setting* s = Setting::create();
  set_null_flags(s, true, true, 1);
  s->__name_space = "root/norvane";
  s->InstanceID.set(String(std::string("Norvane TAVO Provider:") + row.param));
  s->paramname.set(row.param);
  s->Description.set(row.description);
  s->lowRange.set(row.low);
  s->highRange.set(row.high);
  s->def.set(row.def);
  s->current.set(current);
  return s;
}

}  // namespace

bool insertProviderConfigSettings(ProviderAgent& agent) {
  const NrvConfigFile::Settings config = agent.m_ConfigFile.settings();
  // The two refresh flags become 1 or 0, and the time-out is cast to uint32_t.
  const uint32_t current[] = {static_cast<uint32_t>(config.cacheTimeout), config.refreshAdapterData ? 1u : 0u,
                              config.refreshSANData ? 1u : 0u};
  for (size_t i = 0; i < std::size(kProviderConfigRows); ++i) {
    Setting* s = make_setting(kProviderConfigRows[i], current[i]);
    // A negative result means the map refused the instance, and only that one is destroyed. Rows
    // already inserted stay in the map, and later rows are not inserted.
    if (agent.m_NRVTAVO_ProviderConfigSetting_map.insert(s) < 0) {
      NRV_LOG(NRV_CRIT, "Insert Failed : m_NRVTAVO_ProviderConfigSetting_map");
      destroy(s);
      return false;
    }
  }
  return true;
}

}  // namespace cimple
