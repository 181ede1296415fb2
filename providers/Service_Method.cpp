/*
 * Resolves ports to an HBA_NAME, either from a catalogue device identifier, with failure texts
 * prefixed by the provider's name, or from a client's identifier, refusing a null property.
 */
#include "providers/Service_Method.h"

#include <string>

#include "access/NRV_Common.h"

namespace cimple {

bool port_of_device(const String& device_id, const char* provider, HBA_NAME& name) {
  const std::string prefix(provider);
  return deviceIdToHBAName(device_id.c_str(), name, (prefix + "::Id2HBAName failed").c_str(),
                           (prefix + "::str2HBAName failed").c_str());
}

bool port_identifier(const Property<String>& text, HBA_NAME& name) {
  if (text.is_null()) return false;
  return string2HBAName(&name, text.value.c_str()) == 1;
}

}  // namespace cimple
