/*
 * Serves modify, create and delete of driver-parameter settings. Modify applies to current
 * parameters only. The port, scope, persistence and name come from the catalogue entry, only Value
 * comes from the client, and the entry takes the value after the library accepts it. Create and
 * delete handle OAS LUN settings whose InstanceID parses into initiator, target, LUN and option.
 * Create enables the LUN, then publishes the setting; delete disables it, then withdraws it. Each
 * of these two holds its own Service_Lock for the whole call.
 */
#include "providers/NRVTAVO_DriverParameterSettingData_Provider.h"

#include <string>
#include <string_view>

#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_OAS.h"
#include "data/OAS_Setting_Id.h"
#include "providers/Service_Method.h"
#include "schema/NRVTAVO_FCPort.h"

namespace cimple {

namespace {

using Provider = NRVTAVO_DriverParameterSettingData_Provider;
using Setting = NRVTAVO_DriverParameterSettingData;

// Prefix of every current parameter's InstanceID, the local ones included, since
// kLocalCurrentPrefix starts with it.
constexpr std::string_view kCurrentPrefix = "NRV:FCoE C";
constexpr std::string_view kLocalCurrentPrefix = "NRV:FCoE Current Local Driver Parameter:";
// The port name after kLocalCurrentPrefix is taken as exactly this many characters.
constexpr size_t kPortNameLength = 16;

bool is_setting(const Instance* instance) {
  // Only an exact instance of this class passes; a subclass's meta class does not match.
  return instance != nullptr && instance->meta_class == &Setting::static_meta_class;
}

std::string_view id_of(const Setting& s) {
  return s.InstanceID.is_null() ? std::string_view() : std::string_view(s.InstanceID.value.c_str());
}

// The port a current parameter belongs to: its ElementName when set, else
// the port its local InstanceID names, else (a driver-wide parameter) the
// first FC port of the catalogue, since the library addresses every change
// through a port.
std::string port_of(const Service_Lock& lock, const Setting& entry) {
  if (!entry.ElementName.is_null() && entry.ElementName.value.size() != 0) return entry.ElementName.value.c_str();
  const std::string_view id = id_of(entry);
  // For example, kLocalCurrentPrefix followed by "1000000000000001:x" gives the port
  // "1000000000000001".
  if (id.substr(0, kLocalCurrentPrefix.size()) == kLocalCurrentPrefix)
    return std::string(id.substr(kLocalCurrentPrefix.size(), kPortNameLength));
  const Instance_Map& ports = lock.map<NRVTAVO_FCPort>();
  // With no FC port in the catalogue, an empty name goes to the conversion below.
  if (ports.empty()) return {};
  return static_cast<const NRVTAVO_FCPort*>(ports[0])->DeviceID.value.c_str();
}

// Position of the OAS entry with the keys of `instance`, or -1.
long oas_entry(const Service_Lock& lock, const Instance* instance) {
  const long at = lock.map<Setting>().find(instance);
  if (at < 0) return -1;
  const auto* entry = static_cast<const Setting*>(lock.map<Setting>()[static_cast<size_t>(at)]);
  // A found entry counts only if its InstanceID parses as an OAS setting, so delete cannot remove
  // other parameters.
  return parse_oas_setting_id(id_of(*entry)) ? at : -1;
}

}  // namespace

int Provider::modify_instance(const Instance* model, const Instance* instance) {
  const Modify_Texts texts{"NRVTAVO_DriverParameterSettingData_Provider::modify_instance()",
                           "NRVTAVO_DriverParameterSettingData_Provider::modify_instance invalid parameter",
                           "Invalid instance of NRVTAVO_DriverParameterSettingData Data", NRV_INFO};
  return serve_modify<Setting>(model, instance, texts, [](const Service_Lock& lock, Setting& entry,
                                                          const Modify_Request<Setting>& request) {
    const Setting& given = request.values;
    // A request without Value is refused whatever else it gives; no other property of the request
    // is read.
    if (given.Value.is_null()) {
      NRV_LOG(NRV_ERR, "Value = 0 : Parameter value not specified");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    // Entries whose InstanceID lacks the current prefix are refused with 102 before the library is
    // called.
    if (id_of(entry).substr(0, kCurrentPrefix.size()) != kCurrentPrefix) {
      NRV_LOG(NRV_ERR, "Modify instance is supported only on the current instance.");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    // What the change addresses comes from the catalogue's entry; only the
    // value comes from the client.
    HBA_NAME port{};
    const std::string port_name = port_of(lock, entry);
    if (!deviceIdToHBAName(port_name.c_str(), port,
                           "NRVTAVO_DriverParameterSettingData::modify_instance::Id2HBAName failed",
                           "NRVTAVO_DriverParameterSettingData::modify_instance::str2HBAName failed"))
      return MODIFY_INSTANCE_FAILED;
    // Global unless the entry's ConfigurationName is exactly "local"; a null name counts as
    // global.
    const bool global = entry.ConfigurationName.is_null() || !(entry.ConfigurationName.value == "local");
    // Persistent unless ChangeableType is 1; a null type counts as persistent.
    const bool persistent = entry.ChangeableType.is_null() || entry.ChangeableType.value != 1;
    const RM_STATUS status = NRV_MethodWrapper::nrvcimSetDriverParam(
        port, global, persistent, entry.ParameterName.value.c_str(), std::to_string(given.Value.value));
    if (status != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "NRVTAVO_DriverParameterSettingData_Provider::nrvcimFCoESetDriverParam failed");
      return MODIFY_INSTANCE_FAILED;
    }
    NRV_LOG(NRV_DBG, "NRVTAVO_DriverParameterSettingData_Provider::nrvcimFCoESetDriverParam succeded");
    // Set only after the library succeeds, so a refused change leaves the entry's old value.
    entry.Value.set(given.Value.value);
    NRV_LOG(NRV_DBG, "NRVTAVO_DriverParameterSettingData_Provider modify instance succeded");
    return MODIFY_INSTANCE_OK;
  });
}

int Provider::create_instance(Instance* instance) {
  // Held for the whole call, so no other locked call changes the map between the duplicate check
  // and the publish.
  const Service_Lock lock;
  NRV_LOG(NRV_DBG, "NRVTAVO_DriverParameterSettingData_Provider::create_instance()");
  if (!is_setting(instance)) {
    NRV_LOG(NRV_ERR, "Invalid(NULL) NRVTAVO_DriverParameterSettingData_Provider instance passed");
    return CREATE_INSTANCE_FAILED;
  }
  if (lock.find<Setting>(instance) != nullptr) {
    NRV_LOG(NRV_ERR, "NRVTAVO_DriverParameterSettingData_Provider::Duplicate instance found.");
    return CREATE_INSTANCE_DUPLICATE;
  }
  const std::string_view text = id_of(*static_cast<const Setting*>(instance));
  // A quick test before parsing: an InstanceID without "OAS" anywhere is refused as an invalid
  // parameter.
  if (text.empty() || text.find("OAS") == std::string_view::npos) {
    NRV_LOG(NRV_ERR, "InstanceID size = 0, OAS parameter not found in InstanceID: %s", std::string(text).c_str());
    return CREATE_INSTANCE_INVALID_PARAMETER;
  }
  NRV_LOG(NRV_DBG, "Input InstanceID: %s", std::string(text).c_str());
  const auto id = parse_oas_setting_id(text);
  if (!id) {
    NRV_LOG(NRV_ERR, "NRVTAVO_DriverParameterSettingData_Provider::Invalid option");
    return CREATE_INSTANCE_INVALID_PARAMETER;
  }
  NRV_LOG(NRV_DBG, "OptionStr: %s", std::string(kOASOptionWords[id->option]).c_str());
  // State 1 enables the LUN; the setting is published only after the library accepts it.
  const RM_STATUS status =
      NRV_MethodWrapper::SetOASLunState(id->initiator, id->initiator, id->target, id->fcp_lun(), 1, id->option);
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "NRVTAVO_DriverParameterSettingData_Provider::SetOASLunState failed");
    return CREATE_INSTANCE_FAILED;
  }
  if (publishOASSetting(lock.agent(), *id) == nullptr) return CREATE_INSTANCE_FAILED;
  NRV_LOG(NRV_DBG, "NRVTAVO_DriverParameterSettingData_Provider::create_instance() Succesful");
  return CREATE_INSTANCE_OK;
}

int Provider::delete_instance(const Instance* instance) {
  const Service_Lock lock;
  NRV_LOG(NRV_DBG, "NRVTAVO_DriverParameterSettingData_Provider::delete_instance()");
  const long at = is_setting(instance) ? oas_entry(lock, instance) : -1;
  if (at < 0) {
    NRV_LOG(NRV_ERR, "Instance Not found ");
    NRV_LOG(NRV_ERR, "Invalid NRVTAVO_DriverParameterSettingData_Provider instance passed");
    return DELETE_INSTANCE_NOT_FOUND;
  }
  const auto* entry = static_cast<const Setting*>(lock.map<Setting>()[static_cast<size_t>(at)]);
  // This parse cannot fail here, because oas_entry returns a position only for a parsable
  // InstanceID.
  const OAS_Setting_Id id = *parse_oas_setting_id(id_of(*entry));
  const RM_STATUS status =
      NRV_MethodWrapper::SetOASLunState(id.initiator, id.initiator, id.target, id.fcp_lun(), 0, id.option);
  if (status != RM_STATUS_SUCCESS) {
    NRV_LOG(NRV_ERR, "NRVTAVO_DriverParameterSettingData_Provider::SetOASLunState failed");
    return DELETE_INSTANCE_FAILED;
  }
  // A failed withdrawal is only logged and the delete still succeeds, since the LUN is already
  // disabled.
  if (!withdrawOASSetting(lock.agent(), static_cast<size_t>(at)))
    NRV_LOG(NRV_ERR, "NRVTAVO_DriverParameterSettingData:: Invalid associations ");
  return DELETE_INSTANCE_OK;
}

}  // namespace cimple
