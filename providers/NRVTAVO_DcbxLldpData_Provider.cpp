/*
 * Handles modify of a port's DCBX and LLDP states under the service lock that serve_modify takes.
 * The callback walks kItems twice. The first pass refuses any given text that state_of cannot
 * read. The port is then resolved and its CEE parameters read. The second pass writes each state
 * that differs from the entry and stores its canonical text in the entry. Because of this order, a
 * bad value or an unreadable port writes nothing.
 */
#include "providers/NRVTAVO_DcbxLldpData_Provider.h"

#include <optional>

#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_Cee.h"
#include "providers/Service_Method.h"

namespace cimple {

namespace {

using Dcbx = NRVTAVO_DcbxLldpData;

// One row per writable state. The member pointer lets one loop serve all seven properties of both
// the request and the entry.
struct Item {
  Property<String> Dcbx::*property;
  const char* name;
  const char* key;  // of nrvcimSetCEEParams
};
constexpr Item kItems[] = {
    {&Dcbx::DCBXState, "DCBXState", "dcbxstate"},          {&Dcbx::LLDPtxState, "LLDPtxState", "txstate"},
    {&Dcbx::LLDPrxState, "LLDPrxState", "rxstate"},        {&Dcbx::LLDPtxPortDesc, "LLDPtxPortDesc", "txportdesc"},
    {&Dcbx::LLDPtxSysDesc, "LLDPtxSysDesc", "txsysdesc"}, {&Dcbx::LLDPtxSysName, "LLDPtxSysName", "txsysname"},
    {&Dcbx::LLDPtxSysCap, "LLDPtxSysCap", "txsyscap"},
};

// 1 for a text beginning "Enab", 0 for "Disab" (case ignored), else none.
std::optional<HBA_UINT32> state_of(const Property<String>& text) {
  if (text.null) return std::nullopt;
  const std::string_view t = text.value.c_str();
  // Only the prefix is checked, so "ENABLED" and "enable" give 1, and "Dis" (three characters)
  // gives none.
  if (t.size() >= 4 && equal_nocase(t.substr(0, 4), "Enab")) return 1;
  if (t.size() >= 5 && equal_nocase(t.substr(0, 5), "Disab")) return 0;
  return std::nullopt;
}

}  // namespace

int NRVTAVO_DcbxLldpData_Provider::modify_instance(const Instance* model, const Instance* instance) {
  const Modify_Texts texts{"NRVTAVO_DcbxLldpData_Provider::modify_instance()",
                           "NRVTAVO_DcbxLldpData::modify_instance invalid parameter",
                           "Invalid instance of NRVTAVO_DcbxLldpData Data"};
  return serve_modify<Dcbx>(model, instance, texts,
                            [](const Service_Lock&, Dcbx& entry, const Modify_Request<Dcbx>& request) -> int {
    const Dcbx& asked = request.values;
    if (request.given(&Dcbx::ValidateRule)) NRV_LOG(NRV_DBG, "Validate Rule: %d", asked.ValidateRule.value);
    // Every given state is checked before any library call, so one unreadable value refuses the
    // whole request with 102.
    for (const Item& item : kItems)
      if (request.given(item.property) && !state_of(asked.*item.property)) {
        NRV_LOG(NRV_ERR, "Invalid %s value %s", item.name, (asked.*item.property).value.c_str());
        return MODIFY_INSTANCE_INVALID_PARAMETER;
      }
    HBA_NAME port{};
    if (entry.ElementName.null || !port_of_device(entry.ElementName.value, "NRVTAVO_DcbxLldpData", port))
      return MODIFY_INSTANCE_FAILED;
    NRV_MethodWrapper::CEEParams current;
    // A port whose CEE parameters cannot be read refuses the request with 104 before any write.
    const RM_STATUS read = NRV_MethodWrapper::nrvcimGetCEEParams(port, current);
    if (read != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "nrvcimGetCEEParams Failed : status=%d", static_cast<int>(read));
      return MODIFY_INSTANCE_FAILED;
    }
    for (const Item& item : kItems) {
      if (!request.given(item.property)) continue;
      NRV_LOG(NRV_DBG, "found %s", item.name);
      const HBA_UINT32 state = *state_of(asked.*item.property);
      // A null or unreadable entry state yields no value and never equals the request's, so the
      // write happens. For example, entry "Disabled" (0) and request "Enabled" (1) for LLDPtxState
      // write key "txstate" with 1.
      if (state_of(entry.*item.property) == state) {
        NRV_LOG(NRV_DBG, "%s is not modified", item.name);
        continue;
      }
      NRV_LOG(NRV_DBG, "%s values are different.", item.name);
      NRV_LOG(NRV_DBG, "NRV_MethodWrapper::nrvcimSetCEEParams call for %s=%s", item.key,
              (asked.*item.property).value.c_str());
      // A refused write returns at once; states written earlier in this loop stay on the adapter
      // and in the entry.
      if (NRV_MethodWrapper::nrvcimSetCEEParams(port, item.key, state) != RM_STATUS_SUCCESS) {
        NRV_LOG(NRV_ERR, "NRV_MethodWrapper::nrvcimSetCEEParams call for %s failed", item.key);
        return MODIFY_INSTANCE_FAILED;
      }
      (entry.*item.property).set(cee_state_text(state));
    }
    NRV_LOG(NRV_DBG, "Successfully modified the instance");
    return MODIFY_INSTANCE_OK;
  });
}

}  // namespace cimple
