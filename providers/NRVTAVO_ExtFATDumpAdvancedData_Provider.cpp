/*
 * Handles modify of one firmware module's trace settings. The entry's InstanceID yields a chip tag
 * that NRV_Dump maps to a port DeviceID, and port_of_device resolves that to the library's port
 * name. requested_modes turns the request's Modes and TraceLevel arrays into a flag mask plus
 * levels in flag order. The library then applies them to the module named by the entry's
 * Description, and the dump settings are rebuilt. serve_modify supplies the lock, the catalogue
 * entry and the request.
 */
#include "providers/NRVTAVO_ExtFATDumpAdvancedData_Provider.h"

#include <array>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "access/NRV_Dump.h"
#include "access/NRV_MethodWrapper.h"
#include "agent/Agent_Catalogue.h"
#include "agent/Catalogue_Features.h"
#include "providers/Service_Method.h"

namespace cimple {

namespace {

using Advanced = NRVTAVO_ExtFATDumpAdvancedData;
// An InstanceID reads as this prefix, a chip tag, then a colon and a last part that the modify
// drops.
constexpr std::string_view kIdPrefix = "NRV:TAVO ExtFATDumpAdvancedData:";

// The modes and levels a request asks for, as the library takes them: the
// mode flags and one level per flag, in flag order.  False after the
// refusal's message.
bool requested_modes(const Advanced& v, HBA_UINT32& flags, std::vector<HBA_UINT32>& levels) {
  const size_t count = v.Modes.is_null() ? 0 : v.Modes.value.size();
  NRV_LOG(NRV_DBG, "NRVTAVO_ExtFATDumpAdvancedData::modify_instance, NO of Modes passed : %d", static_cast<int>(count));
  // Modes and levels pair by position, so their counts must match; two modes with one level are
  // refused.
  if (count == 0 || v.TraceLevel.is_null() || v.TraceLevel.value.size() != count) {
    NRV_LOG(NRV_ERR, "Invalid Input parameter, Parameters are not matching with the modes passed");
    return false;
  }
  // Indexed by the flag's bit position, so levels can be emitted in flag order whatever order the
  // request used.
  std::array<HBA_UINT32, RM_EVENT_LOG_MODE_COUNT> by_mode{};
  for (size_t i = 0; i < count; ++i) {
    const uint32_t flag = NRV_Dump::ModeFlagFromName(v.Modes.value[i].str());
    // Only the ram and uart flags are accepted, each at most once; a repeat is refused because it
    // would overwrite its level.
    if ((flag != RM_EVENT_LOG_MODE_RAM && flag != RM_EVENT_LOG_MODE_UART) || (flags & flag) != 0) {
      NRV_LOG(NRV_ERR, "Invalid Modes passed, supported modes are ram and uart");
      return false;
    }
    uint32_t level = 0;
    if (NRV_Dump::TraceLevelFromName(v.TraceLevel.value[i].str(), level) != 0) {
      NRV_LOG(NRV_ERR, "Invalid TraceLevel passed");
      return false;
    }
    flags |= flag;
    // flag is nonzero here, so __builtin_ctz is defined; a flag of 4 gives slot 2.
    by_mode[static_cast<size_t>(__builtin_ctz(flag))] = level;
  }
  // Emits the levels in ascending bit order, so a request of uart then ram yields the lower flag's
  // level first, whichever mode that is.
  for (size_t m = 0; m < RM_EVENT_LOG_MODE_COUNT; ++m)
    if (flags & (1u << m)) levels.push_back(by_mode[m]);
  return true;
}

}  // namespace

int NRVTAVO_ExtFATDumpAdvancedData_Provider::modify_instance(const Instance* model, const Instance* instance) {
  const Modify_Texts texts{"NRVTAVO_ExtFATDumpAdvancedData_Provider::modify_instance",
                           "NRVTAVO_ExtFATDumpAdvancedData::modify_instance invalid parameter",
                           "Invalid instance of NRVTAVO_ExtFATDumpAdvancedData Data"};
  return serve_modify<Advanced>(model, instance, texts, [](const Service_Lock& lock, Advanced& entry,
                                                       const Modify_Request<Advanced>& request) {
    const std::string id = entry.InstanceID.value.str();
    // std::min keeps substr from throwing on an id shorter than the prefix; the remainder is then
    // empty.
    const std::string rest = id.substr(std::min(id.size(), kIdPrefix.size()));
    // Drops the text after the last colon: a rest of "A:B:mod" gives the tag "A:B"; with no colon,
    // npos keeps the whole rest.
    const std::string tag = rest.substr(0, rest.rfind(':'));
    Agent_Catalogue catalogue(lock.agent());
    const std::string device_id = NRV_Dump(catalogue).ChipPortId(tag);
    HBA_NAME port{};
    if (device_id.empty() || !port_of_device(String(device_id), "NRVTAVO_ExtFATDumpAdvancedData_Provider", port)) {
      NRV_LOG(NRV_ERR, "Invalid instance passed, not able to map with card : %s", tag.c_str());
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    HBA_UINT32 flags = 0;
    std::vector<HBA_UINT32> levels;
    // Checked after the card lookup, so an unknown card is reported before bad modes.
    if (!requested_modes(request.values, flags, levels)) return MODIFY_INSTANCE_INVALID_PARAMETER;
    // The entry goes with the rebuild: keep what the log lines need.
    const std::string module = entry.Description.value.str();
    if (NRV_MethodWrapper::SetExtFATAdvancedData(port, module, flags, levels) != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "Failed to modify the ExtFATAdvanced Settings for module : %s : adapter : %s", module.c_str(),
              device_id.c_str());
      return MODIFY_INSTANCE_FAILED;
    }
    // The adapter already holds the change, so a rebuild failure is only logged and the modify
    // still returns OK.
    if (feature_rebuild_dump_settings(lock.agent()) == 0) {
      NRV_LOG(NRV_DBG, "Successfully modify the ExtFATAdvanced Settings ");
    } else {
      NRV_LOG(NRV_ERR, "Failed to get the modified ExtFATAdvanced Settings");
      NRV_LOG(NRV_DBG, "Successfully modify the ExtFATAdvanced Settings for module : %s : adapter : %s", module.c_str(),
              device_id.c_str());
    }
    return MODIFY_INSTANCE_OK;
  });
}

}  // namespace cimple
