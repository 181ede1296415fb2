/*
 * Modifies the PHY data of a controller through serve_modify. The lambda finds the controller
 * named by Description and its functional Ethernet port, resolves that port and checks the request
 * with acceptable. It then writes CableNVP and the advertised line rates, in that order. A new
 * CableNVP is copied to the entry and to the PHY component whose Tag matches. The three rate flags
 * are written together, and any one left out takes the entry's value.
 */
#include "providers/NRVTAVO_PHYPhysicalComponentData_Provider.h"

#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_Phy.h"
#include "agent/Physical_Port.h"
#include "providers/Service_Method.h"
#include "schema/NRVTAVO_PHYPhysicalComponent.h"

namespace cimple {

namespace {

using Phy_Data = NRVTAVO_PHYPhysicalComponentData;
using Rate = Property<uint32> Phy_Data::*;

// The order matters: entries 0, 1 and 2 are passed as the 10G, 1G and 100MB arguments of
// SetLineRateAdvertised.
constexpr Rate kRates[] = {&Phy_Data::LineRateAdvertised_10G, &Phy_Data::LineRateAdvertised_1G,
                           &Phy_Data::LineRateAdvertised_100MB};

// The PHY component of the same controller, whose CableNVP follows the data's.
NRVTAVO_PHYPhysicalComponent* component_of(const Service_Lock& lock, const Phy_Data& entry) {
  // A linear search of the component map; when no Tag matches it returns null, and only the data
  // entry gets the new CableNVP.
  const std::string tag = phy_component_tag(entry.Description.value);
  Instance_Map& components = lock.map<NRVTAVO_PHYPhysicalComponent>();
  for (size_t i = 0; i < components.size(); ++i) {
    auto* c = static_cast<NRVTAVO_PHYPhysicalComponent*>(components[i]);
    if (c->Tag.value == tag.c_str()) return c;
  }
  return nullptr;
}

// True when every given field is in range and at least one is given.
bool acceptable(const Modify_Request<Phy_Data>& request) {
  bool any = false;
  if (request.given(&Phy_Data::CableNVP)) {
    NRV_LOG(NRV_DBG, "CableNVP data is passed");
    const uint32 nvp = request.values.CableNVP.value;
    // Accepts 1..100 inclusive; 0 or 101 refuses the whole request.
    if (nvp < 1 || nvp > 100) {
      NRV_LOG(NRV_ERR, "Invalid CableNVP value, Vaild values range 1 - 100");
      return false;
    }
    any = true;
  }
  for (Rate rate : kRates) {
    if (!request.given(rate)) continue;
    // Rate flags must be 0 or 1; 2 refuses the request without a log line here.
    if ((request.values.*rate).value > 1) return false;
    any = true;
  }
  return any;
}

}  // namespace

int NRVTAVO_PHYPhysicalComponentData_Provider::modify_instance(const Instance* model, const Instance* instance) {
  const Modify_Texts texts{"NRVTAVO_PHYPhysicalComponentData_Provider::modify_instance",
                           "NRVTAVO_PHYPhysicalComponentData_Provider::modify_instance Invalid Parameter",
                           "NRVTAVO_PHYPhysicalComponentData_Provider::modify_instance Invalid Instance"};
  return serve_modify<Phy_Data>(model, instance, texts, [](const Service_Lock& lock, Phy_Data& entry,
                                                       const Modify_Request<Phy_Data>& request) {
    const NRVTAVO_PortController* controller = controller_with_id(lock.agent(), entry.Description.value);
    const NRVTAVO_EthernetPort* port = controller ? functional_port(lock.agent(), *controller) : nullptr;
    // The port is resolved before the request is checked, so an unresolvable port gives 104 even
    // for a request that would otherwise get 102.
    if (port == nullptr) {
      NRV_LOG(NRV_ERR, "Unable to find the functional port for this instance");
      return MODIFY_INSTANCE_FAILED;
    }
    NRV_LOG(NRV_DBG, "Found Functional port for adapter : %s", port->DeviceID.value.c_str());
    HBA_NAME handle{};
    if (!port_of_device(port->DeviceID.value, "NRVTAVO_PHYPhysicalComponentData_Provider::modify_instance", handle))
      return MODIFY_INSTANCE_FAILED;
    if (!acceptable(request)) {
      NRV_LOG(NRV_ERR, "No Modifiable parameter specified/Invalid Value passed");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    // CableNVP is written first; if the rate write then fails, the new CableNVP stays on the
    // adapter and in the entry while 104 is returned.
    if (request.given(&Phy_Data::CableNVP)) {
      const uint32 nvp = request.values.CableNVP.value;
      if (NRV_MethodWrapper::SetCableNVP(handle, nvp) != RM_STATUS_SUCCESS) {
        NRV_LOG(NRV_ERR, "Unable to Set the CableNVP");
        return MODIFY_INSTANCE_FAILED;
      }
      entry.CableNVP.set(nvp);
      if (NRVTAVO_PHYPhysicalComponent* component = component_of(lock, entry)) component->CableNVP.set(nvp);
      NRV_LOG(NRV_DBG, "Successfully set the CableNVP");
    }
    bool rates_given = false;
    uint32 rates[3] = {};
    for (size_t i = 0; i < 3; ++i) {
      // Rates left out fall back to the entry's, and a null counts as 0. Example: an entry with
      // 10G=1, 1G=1, 100MB=null and a request of 1G=0 give true, false, false.
      const Property<uint32>& now = request.given(kRates[i]) ? request.values.*kRates[i] : entry.*kRates[i];
      rates_given = rates_given || request.given(kRates[i]);
      rates[i] = now.null ? 0 : now.value;
    }
    // A request with only CableNVP ends here without touching the rates.
    if (!rates_given) return MODIFY_INSTANCE_OK;
    if (NRV_MethodWrapper::SetLineRateAdvertised(handle, rates[0] != 0, rates[1] != 0, rates[2] != 0) !=
        RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "Failed to set the LineRateAdvertised");
      return MODIFY_INSTANCE_FAILED;
    }
    // The entry takes the merged values, so a null rate becomes 0 once any rate is written.
    for (size_t i = 0; i < 3; ++i) (entry.*kRates[i]).set(rates[i]);
    NRV_LOG(NRV_DBG, "Successfully set the LineRateAdvertised");
    return MODIFY_INSTANCE_OK;
  });
}

}  // namespace cimple
