/*
 * Modifies the configured CEE settings of a port through serve_modify. check validates the whole
 * request against the entry and fills a Plan with the merged priority-group bitmaps, the PFC
 * bitmap and the optional PFCEnabled and bandwidth changes. Only when it returns null does the
 * lambda resolve the port. The writes then run in a fixed order: protocol priorities, group and
 * PFC bitmaps, PFCEnabled, bandwidths. They stop at the first refusal, and the CEE classes are
 * rebuilt when any write succeeded.
 */
#include "providers/NRVTAVO_PGData_Provider.h"

#include <numeric>
#include <optional>
#include <string>

#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_Cee.h"
#include "providers/Service_Method.h"

namespace cimple {

namespace {

using PG = NRVTAVO_PGData;

// The highest priority a request may give; any group, PFC or protocol priority above it refuses
// the request.
constexpr uint32 kHighestPriority = 7;
constexpr size_t kMaxPfcPriorities = 2;

// Ties a protocol's priority property to its log name, the key passed to nrvcimSetCEEParams and
// the text logged on refusal, so the write loop handles all three protocols alike.
struct Protocol_Priority {
  Property<uint32> PG::*property;
  const char* name;
  const char* key;      // of nrvcimSetCEEParams
  const char* failure;  // logged when the write is refused
};
constexpr Protocol_Priority kProtocols[] = {
    {&PG::FCoEPriority, "FCoEPriority", "fcoepriority", "NRV_MethodWrapper::nrvcimSetCEEParams call for FCoEPriority failed"},
    {&PG::iSCSIPriority, "iSCSIPriority", "iscsipriority",
     "NRVTAVO_PGData_Provider::nrvcimSetCEEParams call for iSCSIPriority failed"},
    {&PG::RoCePriority, "RoCePriority", "rocepriority", "nrvcimSetCEEParams call for RoCePriority failed"},
};
// Log names indexed like priority_groups(): the first eight belong to groups[0..7] of the bitmaps
// and the ninth to group15.
constexpr const char* kGroupNames[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "fifteen"};

bool in_range(const Array<uint32>& priorities) {
  for (uint32 p : priorities)
    if (p > kHighestPriority) return false;
  return true;
}

// What the request asks for, checked whole and merged with the entry.
struct Plan {
  // Holds the bitmaps of all groups, including those the request leaves out, since
  // nrvcimSetCeePriority takes every group in one call.
  RM_PG_PRIORITY_BITMAPS groups{};
  uint8_t pfc = 0;
  // Set when a given group or the given PFC priorities differ from the entry's; only then are the
  // bitmaps written.
  bool groups_changed = false;
  std::optional<HBA_UINT32> pfc_enabled;  // a change of PFCEnabled
  std::optional<RM_PG_BANDWIDTH> bandwidth;  // a change of the bandwidths
};

// Null, or why the request is refused (logged by the caller).
const char* check(const PG& entry, const Modify_Request<PG>& request, Plan& plan) {
  const PG& asked = request.values;
  for (const Protocol_Priority& p : kProtocols)
    if (request.given(p.property) && (asked.*p.property).value > kHighestPriority) return "Invalid priority, Should be b/w 0 - 7";
  // Groups the request leaves out keep the entry's priorities.
  const auto groups = priority_groups();
  // Bits already placed in a group; a bitmap sharing any bit with earlier ones refuses the
  // request, even when the clash involves a group the request left out.
  uint8_t seen = 0;
  for (size_t g = 0; g < groups.size(); ++g) {
    const bool given = request.given(groups[g]);
    const Array<uint32>& priorities = given ? (asked.*groups[g]).value : (entry.*groups[g]).value;
    if (given) {
      NRV_LOG(NRV_DBG, "size of instance %s = %zu, size of target %s = %zu", kGroupNames[g],
              (entry.*groups[g]).value.size(), kGroupNames[g], priorities.size());
      // Only given groups are range-checked; kept groups come from the entry unchecked.
      if (!in_range(priorities)) return "Invalid priority, Should be b/w 0 - 7";
    }
    const uint8_t bitmap = priority_bitmap(priorities);
    if (seen & bitmap) return "Invalid priority group, a priority is in more than one group";
    seen = static_cast<uint8_t>(seen | bitmap);
    if (given && bitmap != priority_bitmap((entry.*groups[g]).value)) plan.groups_changed = true;
    (g < 8 ? plan.groups.groups[g] : plan.groups.group15) = bitmap;
  }
  const bool pfc_given = request.given(&PG::PFCPriority);
  const Array<uint32>& pfc = pfc_given ? asked.PFCPriority.value : entry.PFCPriority.value;
  // At most two PFC priorities may be given; a list kept from the entry is not checked again.
  if (pfc_given && pfc.size() > kMaxPfcPriorities) return "Max two pfc priority are supported";
  if (pfc_given && !in_range(pfc)) return "Invalid priority, Should be b/w 0 - 7";
  plan.pfc = priority_bitmap(pfc);
  if (pfc_given && plan.pfc != priority_bitmap(entry.PFCPriority.value)) plan.groups_changed = true;
  if (request.given(&PG::PFCEnabled)) {
    const char* text = asked.PFCEnabled.value.c_str();
    if (!equal_nocase(text, "Yes") && !equal_nocase(text, "No")) return "Invalid PFCEnabled, Should be Yes or No";
    const bool on = equal_nocase(text, "Yes");
    // PFCEnabled is planned only when it differs from the entry's, compared without case; a null
    // entry value always counts as different.
    if (entry.PFCEnabled.null || !equal_nocase(entry.PFCEnabled.value.c_str(), on ? "Yes" : "No"))
      plan.pfc_enabled = on ? 1 : 0;
  }
  if (request.given(&PG::PriorityBandwidth)) {
    const Array<uint32>& shares = asked.PriorityBandwidth.value;
    // Needs exactly 8 shares, each 0..100, summing to 100: [50,50,0,0,0,0,0,0] passes, while
    // [60,50,0,0,0,0,0,0] passes the element check but fails the sum.
    if (shares.size() != 8) return "Invalid PriorityBandwidth data, Should be array of 8 elements";
    RM_PG_BANDWIDTH bandwidth{};
    for (size_t i = 0; i < 8; ++i) {
      if (shares[i] > 100) return "Invalid PriorityBandwidth, Element Value Should be b/w 0 - 100";
      bandwidth.percent[i] = static_cast<HBA_UINT8>(shares[i]);
    }
    // Each share is at most 100 here, so the unsigned sum of eight cannot overflow.
    if (std::accumulate(shares.begin(), shares.end(), 0u) != 100)
      return "Invalid PriorityBandwidth, Element Values Should add up to 100";
    // Bandwidths equal to the entry's leave plan.bandwidth empty, so nrvcimSetPgBW is skipped.
    if (entry.PriorityBandwidth.null || !(entry.PriorityBandwidth.value == shares)) {
      NRV_LOG(NRV_DBG, "PriorityBandwidth values are different.");
      plan.bandwidth = bandwidth;
    } else {
      NRV_LOG(NRV_DBG, "PriorityBandwidth has no modification.");
    }
  }
  return nullptr;
}

}  // namespace

int NRVTAVO_PGData_Provider::modify_instance(const Instance* model, const Instance* instance) {
  const Modify_Texts texts{"NRVTAVO_PGData_Provider::modify_instance()", "NRVTAVO_PGData::modify_instance invalid parameter",
                           "Invalid instance of NRVTAVO_PGData Data"};
  return serve_modify<PG>(model, instance, texts,
                          [](const Service_Lock& lock, PG& entry, const Modify_Request<PG>& request) -> int {
    // Only an InstanceID containing "Configured" may change; any other gets 102 before the request
    // is checked.
    if (std::string(entry.InstanceID.value.c_str()).find("Configured") == std::string::npos) {
      NRV_LOG(NRV_ERR, "modify_instance is supported only on Configured instance");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    const PG& asked = request.values;
    if (request.given(&PG::ValidateRule)) NRV_LOG(NRV_DBG, "ValidateRule = %d", asked.ValidateRule.value);
    Plan plan;
    if (const char* refusal = check(entry, request, plan)) {
      NRV_LOG(NRV_ERR, "%s", refusal);
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    HBA_NAME port{};
    if (entry.ElementName.null || !port_of_device(entry.ElementName.value, "NRVTAVO_PGData", port))
      return MODIFY_INSTANCE_FAILED;
    // Whatever reached the adapter shows, also when a later write is refused.
    bool written = false;
    // Records whether any write succeeded, so that a later refusal still leads to the rebuild
    // below.
    auto wrote = [&written](RM_STATUS status, const char* failure) {
      if (status != RM_STATUS_SUCCESS) NRV_LOG(NRV_ERR, "%s", failure);
      written = written || status == RM_STATUS_SUCCESS;
      return status == RM_STATUS_SUCCESS;
    };
    // The writes run in an immediately invoked lambda so that every early return still reaches the
    // rebuild decision after it.
    const int result = [&]() -> int {
      for (const Protocol_Priority& p : kProtocols) {
        if (!request.given(p.property)) continue;
        const uint32 value = (asked.*p.property).value;
        // A protocol priority equal to the entry's is skipped without a library call.
        if (!(entry.*p.property).null && (entry.*p.property).value == value) {
          NRV_LOG(NRV_DBG, "%s is not modified", p.name);
          continue;
        }
        if (!wrote(NRV_MethodWrapper::nrvcimSetCEEParams(port, p.key, value), p.failure)) return MODIFY_INSTANCE_FAILED;
      }
      if (plan.groups_changed) {
        for (size_t g = 0; g < 8; ++g)
          NRV_LOG(NRV_DBG, "Final PriorityGroup%s[%zu]=%d", kGroupNames[g], g, plan.groups.groups[g]);
        NRV_LOG(NRV_DBG, "Final Pfc priority=%d", plan.pfc);
        if (!wrote(NRV_MethodWrapper::nrvcimSetCeePriority(port, plan.groups, plan.pfc),
                   "NRVTAVO_PGData_Provider::nrvcimSetCeePriority call failed"))
          return MODIFY_INSTANCE_FAILED;
      } else {
        NRV_LOG(NRV_DBG, "PriorityGroup and pfc are not modified.");
      }
      if (plan.pfc_enabled && !wrote(NRV_MethodWrapper::nrvcimSetCEEParams(port, "pfcenabled", *plan.pfc_enabled),
                                     "NRV_MethodWrapper::nrvcimSetCEEParams call for pfcenabled failed"))
        return MODIFY_INSTANCE_FAILED;
      if (plan.bandwidth && !wrote(NRV_MethodWrapper::nrvcimSetPgBW(port, *plan.bandwidth),
                                   "NRVTAVO_PGData_Provider::nrvcimSetPgBW call failed"))
        return MODIFY_INSTANCE_FAILED;
      return MODIFY_INSTANCE_OK;
    }();
    // The entry goes with the rest of the CEE part: it is not touched after this.
    if (written) rebuild_cee_classes(lock.agent());
    // The rebuild's result is not checked; the value returned is that of the writes, so 104 can
    // come after some writes already reached the adapter.
    return result;
  });
}

}  // namespace cimple
