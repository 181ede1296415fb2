#include "agent/Catalogue_OAS.h"

#include <algorithm>
#include <vector>

#include "access/NRV_Catalogue.h"
#include "access/NRV_Common.h"
#include "access/NRV_MethodWrapper.h"
#include "agent/Association_Builder.h"
#include "logging/Log.h"
#include "schema/Classes.h"

namespace cimple {

namespace {

using Setting = NRVTAVO_DriverParameterSettingData;

// The catalogue's FC port whose name is `name`, or null.
const Instance* fc_port_named(ProviderAgent& agent, const HBA_NAME& name) {
  char text[kHbaNamePlainSize];
  HBAName2string(name, text);
  const Instance_Map& ports = agent.m_NRVTAVO_FCPort_map;
  for (size_t i = 0; i < ports.size(); ++i) {
    const auto* port = static_cast<const NRVTAVO_FCPort*>(ports[i]);
    if (!port->DeviceID.is_null() && port->DeviceID.value.equal_nocase(text)) return port;
  }
  return nullptr;
}

Setting* make_setting(const OAS_Setting_Id& id) {
  auto* s = makeInstance<Setting>();
  s->InstanceID.set(String(oas_setting_id_text(id)));
  s->ParameterName.set("OAS");
  s->ElementName.set("NRV:OAS");
  s->ConfigurationName.set("Optimized Access Storage");
  s->Option.set(static_cast<uint16>(id.option));
  return s;
}

// Removes from association map `map` every entry whose SettingData is
// `setting`; false when there was none.
bool remove_links(Instance_Map& map, const Instance* setting) {
  std::vector<size_t> found = map.referring_to(setting, "SettingData");
  std::sort(found.rbegin(), found.rend());
  for (size_t index : found) map.remove(index);
  return !found.empty();
}

}  // namespace

Instance* publishOASSetting(ProviderAgent& agent, const OAS_Setting_Id& id) {
  Instance_Map& map = agent.m_NRVTAVO_DriverParameterSettingData_map;
  Setting* made = make_setting(id);
  const long at = map.insert(made);
  if (at < 0) {
    NRV_LOG(NRV_CRIT, "Insert Failed : m_NRVTAVO_DriverParameterSettingData_map");
    destroy(made);
    return nullptr;
  }
  Instance* setting = map[static_cast<size_t>(at)];
  Catalogue_Build build(agent);
  const Instance_Map& services = agent.m_NRVTAVO_DriverParameterService_map;
  if (!services.empty() &&
      associate<NRVTAVO_DriverElementSettingData>(build, "OAS", services[0], setting) != nullptr)
    NRV_LOG(NRV_DBG, "NRVTAVO_DriverElementSettingData::create() SUCCESFUL");
  const Instance* port = fc_port_named(agent, id.initiator);
  if (port == nullptr) {
    NRV_LOG(NRV_WARN, "Could not find the corresponding FC Port instance.");
  } else if (associate<NRVTAVO_LocalPortElementSettingData>(build, "OAS", port, setting) != nullptr) {
    NRV_LOG(NRV_DBG, "NRVTAVO_LocalPortElementSettingData::create() SUCCESFUL");
  }
  return setting;
}

bool withdrawOASSetting(ProviderAgent& agent, size_t index) {
  Instance_Map& map = agent.m_NRVTAVO_DriverParameterSettingData_map;
  Instance* setting = map[index];
  const bool service_link = remove_links(agent.m_NRVTAVO_DriverElementSettingData_map, setting);
  const bool port_link = remove_links(agent.m_NRVTAVO_LocalPortElementSettingData_map, setting);
  map.remove(index);
  return service_link && port_link;
}

}  // namespace cimple
