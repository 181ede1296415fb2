/*
 * Handles modify of iSCSI initiator properties. The lambda given to serve_modify reads the port's
 * current properties into one record and overwrites only the name, alias and CHAP fields the
 * request gives. It checks that ChangeableType is unchanged and writes the whole record back. The
 * entry is then refreshed from a second read, and the driver and service setting data linked to it
 * are marked pending. Every request must give AuthMethod.
 */
#include "providers/NRVTAVO_ISCSIInitiatorPropertiesData_Provider.h"

#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_IscsiSettings.h"
#include "providers/Iscsi_Request.h"
#include "providers/Iscsi_Setting_Write.h"
#include "providers/Service_Method.h"
#include "schema/NRVTAVO_DriverISCSIInitiatorPropertiesSettingData.h"
#include "schema/NRVTAVO_ServiceiSCSIInitiatorPropertiesSettingData.h"

namespace cimple {

namespace {

using Properties = NRVTAVO_ISCSIInitiatorPropertiesData;
// This is the longest name or alias accepted, counted in characters of the given text.
constexpr size_t kMaxName = 255;

// A given name or alias goes into its field; false (after `invalid`) for one too long.
bool take_text(bool given, const Property<String>& asked, char* field, size_t size, const char* invalid) {
  // An item that is not given leaves the field as it was read from the adapter.
  if (!given) return true;
  // A text of exactly 255 characters passes; one of 256 is refused before the field is touched.
  if (asked.value.size() > kMaxName) {
    NRV_LOG(NRV_ERR, "%s", invalid);
    return false;
  }
  put_field(field, size, asked.value.str());
  return true;
}

// The request's CHAP settings for `method` into `auth`; the status to answer otherwise.
int take_chap(const Modify_Request<Properties>& request, uint32 method, RM_ISCSI_AUTH& auth) {
  const Properties& asked = request.values;
  // A CHAP pair counts only when both its name and its secret are given.
  const bool target = request.given(&Properties::TargetCHAPName) && request.given(&Properties::TargetSecret);
  const bool initiator = request.given(&Properties::InitCHAPName) && request.given(&Properties::InitSecret);
  if (method > RM_AUTH_MUTUAL_CHAP) {
    NRV_LOG(NRV_ERR, "Err: Invalid AuthMethod, Valid range 0-2. \n");
    return MODIFY_INSTANCE_INVALID_PARAMETER;
  }
  // One-way and mutual CHAP both need the target pair, and mutual also needs the initiator pair.
  // For example, mutual CHAP with only the target pair is refused here, before chap_options runs.
  if ((method >= RM_AUTH_ONE_WAY_CHAP && !target) || (method == RM_AUTH_MUTUAL_CHAP && !initiator)) {
    NRV_LOG(NRV_ERR, "Err: Invalid input parameters for AuthMethod value %d ", static_cast<int>(method));
    return MODIFY_INSTANCE_INVALID_PARAMETER;
  }
  // A false result from chap_options refuses the request. The logged message differs only between
  // one-way CHAP and the other methods.
  if (!chap_options(method, {asked.TargetCHAPName, asked.TargetSecret, asked.InitCHAPName, asked.InitSecret}, auth)) {
    if (method == RM_AUTH_ONE_WAY_CHAP)
      NRV_LOG(NRV_ERR,
              "Err: TargetChapName lenght must not excced %d and TargetSecret lenght must be b/w %d and %d characters",
              255, 12, 16);
    else
      NRV_LOG(NRV_ERR,
              "Err: Init/Target ChapName lenght must not excced %d and Init/Target Secret lenght must be b/w %d and "
              "%d  characters",
              255, 12, 16);
    return MODIFY_INSTANCE_INVALID_PARAMETER;
  }
  return MODIFY_INSTANCE_OK;
}

}  // namespace

int NRVTAVO_ISCSIInitiatorPropertiesData_Provider::modify_instance(const Instance* model, const Instance* instance) {
  using C = NRVTAVO_ISCSIInitiatorPropertiesData;
  const Modify_Texts texts{"NRVTAVO_ISCSIInitiatorPropertiesData_Provider::modify_instance()",
                           "NRVTAVO_ISCSIInitiatorPropertiesData_Provider::modify_instance invalid parameter",
                           "Invalid instance of NRVTAVO_ISCSIInitiatorPropertiesData Data"};
  return serve_modify<C>(model, instance, texts,
                         [](const Service_Lock& lock, C& entry, const Modify_Request<C>& request) -> int {
    const C& asked = request.values;
    HBA_NAME port{};
    // The port comes from the entry's Description. A null Description or an unresolvable port
    // counts as a failure, not as an invalid parameter.
    if (entry.Description.is_null() ||
        !port_of_device(entry.Description.value, "NRVTAVO_ISCSIInitiatorPropertiesData::modify_instance", port))
      return MODIFY_INSTANCE_FAILED;
    RM_ISCSI_INITIATOR_PROPERTIES record{};
    // Reading first means the write carries the adapter's current values for everything the
    // request does not give.
    if (NRV_MethodWrapper::GetIscsiInitiatorProps(port, record) != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "GetIscsiInitiatorProps call failed");
      return MODIFY_INSTANCE_FAILED;
    }
    if (!take_text(request.given(&C::InitiatorSCSIName), asked.InitiatorSCSIName, record.initiatorName, sizeof record.initiatorName,
                   "Invalid InitiatorSCSIName to process") ||
        !take_text(request.given(&C::InitiatorAlias), asked.InitiatorAlias, record.initiatorAlias, sizeof record.initiatorAlias,
                   "Invalid InitiatorAlias to process"))
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    // A request without AuthMethod answers MODIFY_INSTANCE_FAILED, not the invalid-parameter
    // status, even though its names have already passed.
    if (!request.given(&C::AuthMethod)) return MODIFY_INSTANCE_FAILED;
    NRV_LOG(NRV_DBG, "Input AuthMethod %s", asked.AuthMethod.value.c_str());
    // An empty result means the text names no known method.
    const auto method = auth_method_code(asked.AuthMethod.value.c_str());
    if (!method) {
      NRV_LOG(NRV_ERR, "Invalid AuthMethod to process %s", asked.AuthMethod.value.c_str());
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    if (const int refused = take_chap(request, *method, record.auth)) return refused;
    // This check comes last among the arguments, so every other invalid argument is reported
    // before it.
    if (!changeable_kept(request, entry)) {
      NRV_LOG(NRV_ERR, "Error:Invalid Input parameter, Changeable Type is not modifiable");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    if (NRV_MethodWrapper::SetInitiatorProperties(port, record) != RM_STATUS_SUCCESS) return MODIFY_INSTANCE_FAILED;
    // A failed read-back is only logged; the entry then keeps its old values even though the
    // adapter was written.
    if (NRV_MethodWrapper::GetIscsiInitiatorProps(port, record) == RM_STATUS_SUCCESS)
      take_initiator_properties(entry, record);
    else
      NRV_LOG(NRV_ERR, "Failed to get the GetIscsiInitiatorProps for InstanceID %s", entry.InstanceID.value.c_str());
    // Both counts are taken before either is checked. The call fails if either kind of setting
    // data had nothing marked, although the adapter write has already succeeded.
    const size_t drivers = mark_pending<NRVTAVO_DriverISCSIInitiatorPropertiesSettingData>(lock, &entry);
    const size_t services = mark_pending<NRVTAVO_ServiceiSCSIInitiatorPropertiesSettingData>(lock, &entry);
    if (drivers == 0 || services == 0) {
      NRV_LOG(NRV_ERR, "Unable to modify the NRVTAVO_ISCSIInitiatorPropertiesData element setting data");
      return MODIFY_INSTANCE_FAILED;
    }
    NRV_LOG(NRV_DBG, "Successfully modified the ISCSI Initiator Properties data");
    return MODIFY_INSTANCE_OK;
  });
}

}  // namespace cimple
