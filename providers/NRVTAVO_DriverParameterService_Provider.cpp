/*
 * Implements DisableAllOASLuns under serve_method's service lock. The initiator must name an FC
 * port of the catalogue, and both names must convert to library port names. The setting map is
 * then walked backwards. Each entry whose InstanceID parses as an OAS setting for that initiator
 * and target is disabled in the library and withdrawn from the catalogue. A library failure stops
 * the walk: settings already withdrawn stay withdrawn and later ones remain.
 */
#include "providers/NRVTAVO_DriverParameterService_Provider.h"

#include <string_view>

#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_OAS.h"
#include "data/OAS_Setting_Id.h"
#include "providers/Service_Method.h"
#include "schema/NRVTAVO_DriverParameterSettingData.h"
#include "schema/NRVTAVO_FCPort.h"

namespace cimple {

namespace {

using Provider = NRVTAVO_DriverParameterService_Provider;
using Call = NRVTAVO_DriverParameterService_DisableAllOASLuns_method;
using Setting = NRVTAVO_DriverParameterSettingData;

constexpr uint32 kLibraryFailure = 40000;

// Whether `wwpn` (16 hex digits) names an FC port of the catalogue.
bool catalogue_fc_port(const Service_Lock& lock, const Property<String>& wwpn) {
  // DeviceID is compared without regard to case, so an upper-case name matches a lower-case
  // DeviceID.
  if (wwpn.is_null()) return false;
  const Instance_Map& ports = lock.map<NRVTAVO_FCPort>();
  for (size_t i = 0; i < ports.size(); ++i) {
    const auto* port = static_cast<const NRVTAVO_FCPort*>(ports[i]);
    if (!port->DeviceID.is_null() && port->DeviceID.value.equal_nocase(wwpn.value.c_str())) return true;
  }
  return false;
}

}  // namespace

std::span<const Method_Entry<Provider>> Provider::methods() {
  return service_methods<Provider, NRVTAVO_DriverParameterService>(
      {{"DisableAllOASLuns", &Provider::DisableAllOASLuns}});
}

int Provider::DisableAllOASLuns(const Instance* self, Instance* call) {
  return serve_method<NRVTAVO_DriverParameterService, Call>(
      self, call,
      {"NRVTAVO_DriverParameterService_Provider::DisableAllOASLuns()",
       "Invalid instance of HBA Driver Parameter Service"},
      [](const Service_Lock& lock, Call& c) -> uint32 {
        HBA_NAME initiator{}, target{};
        // The initiator must be in the catalogue, but the target only has to convert; nothing here
        // requires it to be a catalogue port.
        if (!catalogue_fc_port(lock, c.InitiatorWWPN) || !port_identifier(c.InitiatorWWPN, initiator) ||
            !port_identifier(c.TargetWWPN, target)) {
          NRV_LOG(NRV_ERR, "Invalid Initiator fc port or Target device");
          NRV_LOG(NRV_ERR, "Invald fc port.");
          return kInvalidParameter;
        }
        Instance_Map& settings = lock.map<Setting>();
        // From the end, so that removing an entry moves none still to visit.
        for (size_t i = settings.size(); i-- > 0;) {
          const auto* entry = static_cast<const Setting*>(settings[i]);
          if (entry->InstanceID.is_null()) continue;
          const auto id = parse_oas_setting_id(entry->InstanceID.value.c_str());
          // Entries with unparsable IDs or another initiator or target are skipped and stay
          // published.
          if (!id || !same_name(id->initiator, initiator) || !same_name(id->target, target)) continue;
          // State 0 disables the LUN, with the option carried by the setting's InstanceID.
          const RM_STATUS status =
              NRV_MethodWrapper::SetOASLunState(initiator, initiator, target, id->fcp_lun(), 0, id->option);
          if (status != RM_STATUS_SUCCESS) {
            // The LUN stays enabled, so its setting stays published.
            NRV_LOG(NRV_ERR, "Disable OASLunState failed");
            return kLibraryFailure + status;
          }
          // A failed withdrawal is only logged; the LUN is already disabled and the walk goes on.
          if (!withdrawOASSetting(lock.agent(), i)) NRV_LOG(NRV_ERR, "Invalid associations ");
        }
        NRV_LOG(NRV_DBG, "DisableAllOASLuns Succeeded");
        return kMethodDone;
      });
}

}  // namespace cimple
