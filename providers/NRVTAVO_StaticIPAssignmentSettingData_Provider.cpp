/*
 * Validates and stages a modify of the static IPv4 settings. serve_modify hands the lambda the
 * catalogue entry, and acceptable checks every value the request gives. Only then are the given
 * fields copied over the entry and the result staged through stage_static_ip. Fields the request
 * leaves out keep the entry's values.
 */
#include "providers/NRVTAVO_StaticIPAssignmentSettingData_Provider.h"

#include "agent/Catalogue_IP.h"
#include "providers/Iscsi_Request.h"
#include "providers/Service_Method.h"

namespace cimple {

namespace {

using Setting = NRVTAVO_StaticIPAssignmentSettingData;

constexpr uint32 kMaxVlanId = 4094;
constexpr uint32 kMaxPriority = 7;
constexpr uint32 kFieldMax = 255;  // the adapter keeps the VLAN id and the priority in one byte each

// Whether every value the request gives may be staged; logs the first that may not.
bool acceptable(const Modify_Request<Setting>& request) {
  const Setting& v = request.values;
  // The three address fields are walked by pointer to member, so one check and one log line serve
  // all three; only the given ones are parsed.
  for (auto address : {&Setting::IPv4Address, &Setting::SubnetMask, &Setting::GatewayIPv4Address}) {
    if (request.given(address) && !ipv4_address(v.*address)) {
      NRV_LOG(NRV_ERR, "Invalid IPv4 address %s", (v.*address).value.c_str());
      return false;
    }
  }
  if (request.given(&Setting::VLANEnabled) && v.VLANEnabled.value > 1) {
    NRV_LOG(NRV_ERR, "VLANEnabled %u is neither 0 nor 1", v.VLANEnabled.value);
    return false;
  }
  // Both bounds apply, so the one-byte limit decides: 255 passes, while 256 or 4000 is refused
  // even though 4000 is below 4094.
  if (request.given(&Setting::VLANID) && (v.VLANID.value > kMaxVlanId || v.VLANID.value > kFieldMax)) {
    NRV_LOG(NRV_ERR, "VLANID %u is beyond what the adapter takes", v.VLANID.value);
    return false;
  }
  if (request.given(&Setting::Priority) && v.Priority.value > kMaxPriority) {
    NRV_LOG(NRV_ERR, "Priority %u is above 7", v.Priority.value);
    return false;
  }
  return true;
}

}  // namespace

int NRVTAVO_StaticIPAssignmentSettingData_Provider::modify_instance(const Instance* model, const Instance* instance) {
  const Modify_Texts texts{"NRVTAVO_StaticIPAssignmentSettingData_Provider::modify_instance()",
                           "ERROR: NRVTAVO_StaticIPAssignmentSettingData::modify_instance invalid parameter",
                           "ERROR: Invalid instance of NRVTAVO_StaticIPAssignmentSettingData"};
  return serve_modify<Setting>(model, instance, texts, [](const Service_Lock& lock, Setting& entry,
                                                          const Modify_Request<Setting>& request) {
    // Checked before any copy, so a refused request leaves both the entry and the staged settings
    // unchanged.
    if (!acceptable(request)) return MODIFY_INSTANCE_INVALID_PARAMETER;
    const Setting& v = request.values;
    for (auto text : {&Setting::IPv4Address, &Setting::SubnetMask, &Setting::GatewayIPv4Address})
      if (request.given(text)) entry.*text = v.*text;
    for (auto number : {&Setting::VLANEnabled, &Setting::VLANID, &Setting::Priority})
      if (request.given(number)) entry.*number = v.*number;
    // Staged once, after every given field is merged, so staging sees the entry as a whole.
    stage_static_ip(lock.agent(), entry);
    return MODIFY_INSTANCE_OK;
  });
}

}  // namespace cimple
