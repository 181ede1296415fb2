/*
 * Turns network boot on or off for an Ethernet port through serve_modify. method_named maps a
 * client's method text to the library's name and code. The lambda validates Value and BootMethod
 * and returns early when the entry already shows the asked state. Otherwise it resolves the port
 * from the InstanceID text after the prefix and sends an enable or disable flag with the method
 * name to the library. On success the entry's Value is set at once, and so is BootMethod when a
 * method is known.
 */
#include "providers/NRVTAVO_NICNetworkBootData_Provider.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_NIC_Settings.h"
#include "providers/Service_Method.h"

namespace cimple {

namespace {

using Boot = NRVTAVO_NICNetworkBootData;

// The port's device name follows this prefix in InstanceID.
constexpr std::string_view kIdPrefix = "NRV:NICNetworkboot:";

// The library's name of a method a client names ("pxe", "ibft"), its code,
// or null for any other.
struct Method {
  const char* library_name;
  HBA_UINT32 code;
};
// Matching ignores case, so "PXE" and "iBFT" both match; a null property yields null without any
// comparison.
const Method* method_named(const Property<String>& text) {
  static constexpr Method kMethods[] = {{"pxe", RM_NETBOOT_PXE}, {"ibft", RM_NETBOOT_IBFT}};
  if (text.null) return nullptr;
  for (const Method& m : kMethods)
    if (equal_nocase(m.library_name, text.value.c_str())) return &m;
  return nullptr;
}

}  // namespace

int NRVTAVO_NICNetworkBootData_Provider::modify_instance(const Instance* model, const Instance* instance) {
  const Modify_Texts texts{"NRVTAVO_NICNetworkBootData_Provider::modify_instance()",
                           "NRVTAVO_NICNetworkBootData_Provider::modify_instance Invalid Parameter",
                           "NRVTAVO_NICNetworkBootData_Provider::modify_instance Invalid Instance"};
  return serve_modify<Boot>(model, instance, texts, [](const Service_Lock&, Boot& entry,
                                                       const Modify_Request<Boot>& request) {
    const Boot& v = request.values;
    const bool value_given = request.given(&Boot::Value);
    if (value_given && v.Value.value > 1) NRV_LOG(NRV_DBG, "Value passed: %d ", static_cast<int>(v.Value.value));
    // Turning boot off keeps the method the adapter has.
    const bool enable = value_given && v.Value.value == 1;
    // When disabling, the method is looked up from the entry's current BootMethod, so the library
    // can still be passed a name; when enabling, it must come from the request.
    const Method* method = method_named(enable ? v.BootMethod : entry.BootMethod);
    // Examples: Value 2 is refused; Value 1 without BootMethod, or with a text other than pxe or
    // ibft, is refused; Value 0 is accepted with or without BootMethod.
    if (!value_given || v.Value.value > 1 || (enable && (!request.given(&Boot::BootMethod) || method == nullptr))) {
      NRV_LOG(NRV_ERR, "No Value parameter specified");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    const char flag = enable ? 'E' : 'D';
    const char* library_name = method ? method->library_name : "";
    const std::string_view id = entry.InstanceID.value.c_str();
    // The prefix is not compared, only its length skipped; an InstanceID shorter than it yields an
    // empty port text instead of an out-of-range substr.
    const std::string port(id.substr(std::min(id.size(), kIdPrefix.size())));
    NRV_LOG(NRV_ERR, "Boot params passed for MAC Address: %s, Flag: %c, Boot Method: %s ", port.c_str(), flag,
            library_name);
    // Disabling always counts as the same method; enabling needs the entry's BootMethod to equal
    // the text boot_method_text gives for the chosen code.
    const bool same_method = !enable || (method && !entry.BootMethod.null &&
                                         entry.BootMethod.value == boot_method_text(method->code));
    // No library call is made when Value and method already match, so a repeated request returns 0
    // without resolving the port.
    if (!entry.Value.null && entry.Value.value == v.Value.value && same_method) {
      NRV_LOG(NRV_DBG, "Boot is not modified, since the same state exists");
      return MODIFY_INSTANCE_OK;
    }
    HBA_NAME handle{};
    if (!port_of_device(String(port), "NRVTAVO_NICNetworkBootData_Provider::modify_instance", handle))
      return MODIFY_INSTANCE_FAILED;
    const RM_STATUS status = NRV_MethodWrapper::SetNICNetworkBootParams(handle, flag, library_name);
    if (status != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "RM Error for modifying the NIC Network Boot Params. Status: %d", static_cast<int>(status));
      return MODIFY_INSTANCE_FAILED;
    }
    entry.Value.set(v.Value.value);
    if (method != nullptr) entry.BootMethod.set(boot_method_text(method->code));
    NRV_LOG(NRV_DBG, "Successfully modified the NIC Network Boot Status");
    return MODIFY_INSTANCE_OK;
  });
}

}  // namespace cimple
