// How the catalogue finds the function through which the management library
// reaches a physical port: a port controller names its physical port by the
// identifying entry "SerialNumber:PhysicalPortNumber", and so does every
// Ethernet port on it; the library is asked through the first such port.
//
// Contract: m_DataMutex held; the answers point into the agent's maps and are
// valid while it is held.
#pragma once

#include "agent/Catalogue_Maps.h"
#include "framework/Array.h"
#include "framework/String.h"
#include "schema/NRVTAVO_EthernetPort.h"
#include "schema/NRVTAVO_PortController.h"

namespace cimple {

inline constexpr const char* kPortKey = "SerialNumber:PhysicalPortNumber";

// The OtherIdentifyingInfo entry paired with `description`, or null.
template <class I>
const String* identifying(const I& instance, const char* description) {
  const auto& names = instance.IdentifyingDescriptions.value;
  const auto& values = instance.OtherIdentifyingInfo.value;
  for (size_t i = 0; i < names.size() && i < values.size(); ++i)
    if (names[i] == description) return &values[i];
  return nullptr;
}

// The first Ethernet port whose identifying entry `description` is `value`, or null.
NRVTAVO_EthernetPort* port_with(Instance_Map& ports, const char* description, const String& value);

// The Ethernet port through which the physical port of `controller` is
// reached, or null.
NRVTAVO_EthernetPort* functional_port(ProviderAgent& agent, const NRVTAVO_PortController& controller)
    NRV_REQUIRES_DATA_LOCK;

// The port controller whose DeviceID is `device_id`, or null.
NRVTAVO_PortController* controller_with_id(ProviderAgent& agent, const String& device_id) NRV_REQUIRES_DATA_LOCK;

}  // namespace cimple
