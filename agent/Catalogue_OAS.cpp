/*
 * Publishes and withdraws OAS LUN settings in the driver-parameter map. publishOASSetting inserts
 * one setting built by make_setting and links it to the first driver-parameter service and to the
 * FC port named by the initiator. withdrawOASSetting drops both kinds of link before removing the
 * setting itself. publishAdapterOASSettings reads the adapter's LUN list as a raw byte record and
 * publishes one setting per entry whose LUN converts.
 */
#include "agent/Catalogue_OAS.h"

#include <algorithm>
#include <cstring>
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
const Instance* fc_port_named(ProviderAgent& agent, const HBA_NAME& name) NRV_REQUIRES_DATA_LOCK {
  // The initiator name is rendered as text and matched case-insensitively against each FC port's
  // DeviceID; ports with a null DeviceID are skipped, and the first match wins.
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
  // Indices are removed highest first, so a removal that shifts later entries down cannot move an
  // entry still waiting to be removed.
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
    // On refusal the map has not taken the setting, so it is destroyed here and null is returned
    // before any link is tried.
    destroy(made);
    return nullptr;
  }
  Instance* setting = map[static_cast<size_t>(at)];
  Catalogue_Build build(agent);
  const Instance_Map& services = agent.m_NRVTAVO_DriverParameterService_map;
  // Only the first service in the map is linked. With no service, or a refused association, the
  // setting is still kept and returned without that link.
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
  // The links are dropped first, while `setting` still names the map entry they refer to.
  map.remove(index);
  return service_link && port_link;
}

void publishAdapterOASSettings(ProviderAgent& agent, const std::string& portName) {
  HBA_NAME port{};
  if (string2HBAName(&port, portName.c_str()) != 1) return;
  std::vector<uint8_t> record;
  const RM_STATUS status = NRV_MethodWrapper::GetOASLunList(port, record);
  if (status != RM_STATUS_SUCCESS || record.size() < sizeof(RM_OAS_LUN_LIST_HEADER)) {
    NRV_LOG(NRV_DBG, "No OAS LUN list for %s: %d", portName.c_str(), static_cast<int>(status));
    return;
  }
  RM_OAS_LUN_LIST_HEADER header;
  std::memcpy(&header, record.data(), sizeof header);
  // Never more entries than the bytes the library handed over hold.
  const size_t room = (record.size() - sizeof header) / sizeof(RM_OAS_LUN_ENTRY);
  const size_t count = std::min<size_t>(header.count, room);
  for (size_t i = 0; i < count; ++i) {
    RM_OAS_LUN_ENTRY entry;
    std::memcpy(&entry, record.data() + sizeof header + i * sizeof entry, sizeof entry);
    const auto lun = oas_lun_of_fcp(entry.lun);
    if (!lun) continue;
    OAS_Setting_Id id;
    // Any option other than 1 is stored as 0.
    id.option = entry.option == 1 ? 1 : 0;
    id.initiator = port;
    id.target = entry.targetWWPN;
    id.lun = *lun;
    publishOASSetting(agent, id);
  }
}

}  // namespace cimple
