// Function_View: one PCI function of the adapter data set (an adapter and
// its port) as the catalogue builders see it: the texts and numbers that name
// the physical card, chip and port it sits on.
//
// Contract: a view only; the adapter and port (and so the attribute sets) must
// outlive it.  A function whose attribute sets could not be read shows empty
// texts and zeros through the named texts; values a catalogue publishes go
// through set_known, which leaves a property null when its read failed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "access/RM_Attributes.h"
#include "data/NRV_Adapter.h"
#include "data/NRV_Port.h"
#include "framework/Array.h"
#include "framework/Instance.h"
#include "framework/String.h"

namespace cimple {

struct Function_View {
  Function_View(const Adapter& adapter, const Port& port, size_t index)
      : adapter(adapter), port(port), index(index), a(*adapter.getAttributes()), p(*port.getAttributes()) {}

  const Adapter& adapter;
  const Port& port;
  size_t index;  // position of the adapter in the data set
  const AdapterAttributes& a;
  const PortAttributes& p;

  const std::string& serial() const { return a.text(RM_HA_SERIAL_NUMBER); }
  const std::string& sub_adapter() const { return a.text(RM_HA_SUBADAPTER_NUMBER); }
  const std::string& model() const { return a.text(RM_HA_MODEL); }
  const std::string& model_description() const { return a.text(RM_HA_MODEL_DESCRIPTION); }
  const std::string& manufacturer() const { return a.text(RM_HA_MANUFACTURER); }
  uint32_t physical_port() const { return a.integer(RM_HA_PORT_NUMBER); }
  // The identifier that names the function and its port (16 hex digits).
  const std::string& name() const { return port.getPortName(); }

  // The chip's tag: the serial number, and ":" with the sub-adapter number
  // when there is one.
  std::string chip_tag() const { return sub_adapter().empty() ? serial() : serial() + ":" + sub_adapter(); }
  // "SerialNumber:PhysicalPortNumber", the key of the physical port.
  std::string port_key() const { return serial() + ":" + std::to_string(physical_port()); }
};

// Sets `property` to the value that was read, converted by `convert`; leaves
// it as it was (null on a new instance) when the read failed: a value the
// library did not deliver is never published.
template <class T, class Convert>
void set_known(Property<T>& property, std::optional<uint32_t> value, Convert convert) {
  if (value) property.set(static_cast<T>(convert(*value)));
}
template <class T>
void set_known(Property<T>& property, std::optional<uint32_t> value) {
  set_known(property, value, [](uint32_t v) { return v; });
}
// A text that was read and is not empty.
inline void set_known(Property<String>& property, const std::string* text) {
  if (text != nullptr && !text->empty()) property.set(String(*text));
}

// The value and description arrays of an identity (OtherIdentifyingInfo and
// IdentifyingDescriptions, IdentityInfoValue and IdentityInfoType): a value
// that was not read (null or empty) drops its description with it, so the
// two arrays stay paired and never carry an empty entry.
struct Identity_Pairs {
  Array<String> values;
  Array<String> descriptions;
  void add(const std::string* value, const char* description) {
    if (value == nullptr || value->empty()) return;
    values.append(String(*value));
    descriptions.append(String(description));
  }
  void add(const std::string& value, const char* description) { add(&value, description); }
  // Both stay null when no pair was added.
  void set(Property<Array<String>>& value_property, Property<Array<String>>& description_property) const {
    if (values.size() == 0) return;
    value_property.set(values);
    description_property.set(descriptions);
  }
};

// The management library's handle of the port named `device_id` (its
// identifier text), through the colon form.  False, after logging
// `id_failure` or `str_failure` at NRV_ERR, when the text does not convert.
bool port_handle(const std::string& device_id, HBA_NAME& handle, const char* id_failure, const char* str_failure);

}  // namespace cimple
