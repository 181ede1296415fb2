/*
 * Handles modify of FIP data entries. The lambda passed to serve_modify gathers the given items
 * into one FIPParams record and validates the whole record with validFIPParams. It then writes the
 * record with nrvSetFIPParams to the port that ElementName names, and reads the adapter's
 * parameters back into the entry. Nothing reaches the library until every given item has passed.
 */
#include "providers/NRVTAVO_FIPData_Provider.h"

#include "access/NRV_MethodWrapper.h"
#include "providers/Service_Method.h"

namespace cimple {

namespace {

using Fip = NRVTAVO_FIPData;

// The one text of a given array item into `out`; false for another size.
bool single(const Modify_Request<Fip>& request, Property<Array<String>> Fip::*item, const char* log, std::string& out) {
  // An item left out of the request passes and leaves out untouched. For example, {"a","b"} fails
  // on size, and {""} is logged and then fails as empty.
  if (!request.given(item)) return true;
  const Array<String>& texts = (request.values.*item).value;
  if (texts.size() != 1) return false;
  out = texts[0].c_str();
  NRV_LOG(NRV_DBG, log, out.c_str());
  return !out.empty();
}

}  // namespace

int NRVTAVO_FIPData_Provider::modify_instance(const Instance* model, const Instance* instance) {
  const Modify_Texts texts{"NRVTAVO_FIPData_Provider::modify_instance()", "NRVTAVO_FIPData::modify_instance invalid parameter",
                           "Invalid instance of NRVTAVO_FIPData Data"};
  return serve_modify<Fip>(model, instance, texts,
                           [](const Service_Lock&, Fip& entry, const Modify_Request<Fip>& request) -> int {
    const Fip& asked = request.values;
    NRV_MethodWrapper::FIPParams params;
    const bool fcmap = request.given(&Fip::FCMap);
    // The given flag is kept in params because a cinVlanId of zero alone cannot show whether the
    // item was omitted or given as 0.
    params.cinVlanGiven = request.given(&Fip::CinVlanID);
    if (fcmap) {
      params.fcMap = asked.FCMap.value.c_str();
      NRV_LOG(NRV_DBG, "Input FCMap %s", params.fcMap.c_str());
    }
    if (params.cinVlanGiven) {
      params.cinVlanId = asked.CinVlanID.value;
      NRV_LOG(NRV_DBG, "Input CinVlanID %d", asked.CinVlanID.value);
    }
    const bool names = request.given(&Fip::PrimaryFabricName) || request.given(&Fip::PrimarySwitchName) ||
                       request.given(&Fip::VlanID);
    // The request is refused when none of the five items is given, before any item is validated.
    if (!names && !fcmap && !params.cinVlanGiven) {
      NRV_LOG(NRV_ERR, "Error: No parameter specified");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    // The checks run left to right and stop at the first failure. An FCMap given as empty text is
    // refused here, because above it was only copied, not checked.
    if (!single(request, &Fip::PrimaryFabricName, "Input PrimaryFabricName %s", params.fabricName) ||
        !single(request, &Fip::PrimarySwitchName, "Input PrimarySwitchName %s", params.switchName) ||
        !single(request, &Fip::VlanID, "Input VlanID %s", params.vlan) || (fcmap && params.fcMap.empty()) ||
        !NRV_MethodWrapper::validFIPParams(params)) {
      NRV_LOG(NRV_ERR, "Error: Invalid FIP parameter");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    HBA_NAME port{};
    if (entry.ElementName.null || !port_of_device(entry.ElementName.value, "NRVTAVO_FIPData", port))
      return MODIFY_INSTANCE_FAILED;
    if (NRV_MethodWrapper::nrvSetFIPParams(port, params) != RM_STATUS_SUCCESS) return MODIFY_INSTANCE_FAILED;
    NRV_MethodWrapper::FIPParams now;
    // A failed read-back is only logged. The write has already happened, so the call still answers
    // OK while the entry keeps its old values.
    if (NRV_MethodWrapper::nrvGetFIPParams(port, now) != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "Failed to get the modified FIP Params from RMAPI for deviceID %s", entry.ElementName.value.c_str());
    } else {
      entry.PrimaryFabricName.set({String(now.fabricName)});
      entry.PrimarySwitchName.set({String(now.switchName)});
      entry.VlanID.set({String(now.vlan)});
      entry.FCMap.set(now.fcMap);
      entry.CinVlanID.set(now.cinVlanId);
    }
    NRV_LOG(NRV_DBG, "Successfully modified the FIP parameters, need a port reset to take affect");
    return MODIFY_INSTANCE_OK;
  });
}

}  // namespace cimple
