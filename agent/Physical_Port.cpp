/*
 * Linear lookups over the agent's instance maps: functional_port reads the controller's port-key
 * entry and hands it to port_with, which scans the Ethernet ports for the first one carrying the
 * same entry.
 */
#include "agent/Physical_Port.h"

#include "agent/ProviderAgent.h"

namespace cimple {

NRVTAVO_EthernetPort* port_with(Instance_Map& ports, const char* description, const String& value) {
  for (size_t p = 0; p < ports.size(); ++p) {
    auto* port = static_cast<NRVTAVO_EthernetPort*>(ports[p]);
    // Null slots in the map are skipped rather than dereferenced.
    const String* entry = port ? identifying(*port, description) : nullptr;
    if (entry && *entry == value) return port;
  }
  return nullptr;
}

NRVTAVO_EthernetPort* functional_port(ProviderAgent& agent, const NRVTAVO_PortController& controller) {
  const String* key = identifying(controller, kPortKey);
  return key ? port_with(agent.m_NRVTAVO_EthernetPort_map, kPortKey, *key) : nullptr;
}

NRVTAVO_PortController* controller_with_id(ProviderAgent& agent, const String& device_id) {
  Instance_Map& controllers = agent.m_NRVTAVO_PortController_map;
  for (size_t c = 0; c < controllers.size(); ++c) {
    auto* controller = static_cast<NRVTAVO_PortController*>(controllers[c]);
    // A controller whose DeviceID is null never matches.
    if (controller && !controller->DeviceID.null && controller->DeviceID.value == device_id) return controller;
  }
  return nullptr;
}

}  // namespace cimple
