#include "providers/NRVTAVO_ProviderConfigSetting_Provider.h"

#include <cstdint>
#include <iterator>

#include "agent/ProviderAgent.h"
#include "agent/Service_Lock.h"
#include "logging/Log.h"

namespace cimple {

namespace {

using Setting = NRVTAVO_ProviderConfigSetting;

// What one index changes when it accepts v, with its messages.
struct Setting_Change {
  int (NrvConfigFile::*set)(int64_t);
  void (*apply)(ProviderAgent& agent, int64_t v);
  const char* done;
  const char* refused;
};

const Setting_Change kChanges[] = {
    {&NrvConfigFile::setCacheTimeout,
     [](ProviderAgent& a, int64_t v) { a.m_CacheTimeout = static_cast<int32_t>(v); },
     "Cache time-out is modified successfully", "The value provided for cache time-out is out of range"},
    {&NrvConfigFile::setRefreshAdapterData, [](ProviderAgent& a, int64_t v) { a.m_bRefreshAdapterData = v != 0; },
     "Adapter refresh is modified successfully", "The value provided for adapter refresh out is out of range"},
    {&NrvConfigFile::setRefreshSANData, [](ProviderAgent& a, int64_t v) { a.m_bRefreshSANData = v != 0; },
     "SAN refresh is modified successfully", "The value provided for SAN refresh out is out of range"},
};

bool is_setting(const Instance* instance) {
  return instance != nullptr && instance->meta_class == &Setting::static_meta_class;
}

}  // namespace

int NRVTAVO_ProviderConfigSetting_Provider::modify_instance(const Instance* model, const Instance* instance) {
  NRV_LOG(NRV_DBG, "NRVTAVO_ProviderConfigSetting_Provider::modify_instance()");
  const Service_Lock lock;
  ProviderAgent& agent = lock.agent();
  // Anything but this class would be read through the wrong layout.
  if (!is_setting(model) || !is_setting(instance)) {
    NRV_LOG(NRV_ERR, "NRVTAVO_ProviderConfigSetting_Provider::modify_instance invalid parameter");
    return MODIFY_INSTANCE_INVALID_PARAMETER;
  }
  const auto* wanted = static_cast<const Setting*>(model);
  const auto* given = static_cast<const Setting*>(instance);

  Instance_Map& map = lock.map<Setting>();
  size_t index = 0;
  while (index < map.size() && !(key_eq(map[index], instance) && !wanted->current.is_null())) ++index;
  if (index == map.size()) {
    NRV_LOG(NRV_ERR, "Instance does not exist");
    return MODIFY_INSTANCE_FAILED;
  }

  // A null value is no setting at all: every setter refuses it.
  const int64_t v = given->current.is_null() ? -1 : static_cast<int64_t>(given->current.value);
  if (index < std::size(kChanges)) {
    const Setting_Change& change = kChanges[index];
    switch (agent.m_ConfigFile.change(change.set, v)) {
      case NrvConfigFile::Change::OutOfRange:
        NRV_LOG(NRV_ERR, "%s", change.refused);
        return MODIFY_INSTANCE_INVALID_PARAMETER;
      case NrvConfigFile::Change::NotSaved:
        // A change that would be lost at the next start is no change: the
        // old value stays in force and the client is told.
        return MODIFY_INSTANCE_FAILED;
      case NrvConfigFile::Change::Saved:
        break;
    }
    change.apply(agent, v);
    NRV_LOG(NRV_WARN, "%s", change.done);
  }
  static_cast<Setting*>(map[index])->current.set(static_cast<uint32_t>(v));
  return MODIFY_INSTANCE_OK;
}

}  // namespace cimple
