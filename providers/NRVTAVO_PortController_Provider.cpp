/*
 * Validates and applies a client's change to a port controller's speed settings. modify_instance
 * hands serve_modify a lambda, which resolves the controller's Ethernet port to a library handle
 * and asks refusal whether the requested fields fit the entry's supported speeds and interface
 * type. Only then does it call SetPhyPortSpeed, and it then rereads the entry's speed settings
 * through the same handle. refusal reads the entry's ForceSupportedSpeeds, AutoNegSupportedSpeeds
 * and InterfaceType, and lists matches one speed against such a comma-separated list.
 */
#include "providers/NRVTAVO_PortController_Provider.h"

#include <string>

#include "access/NRV_MethodWrapper.h"
#include "agent/Catalogue_Cards.h"
#include "agent/Physical_Port.h"
#include "providers/Service_Method.h"

namespace cimple {

namespace {

using Controller = NRVTAVO_PortController;

// InterfaceType value that, in forced mode, makes DACCableLength required.
constexpr uint32 kSfpPlus10G = 4;
// Passed as the cable length when none applies: no DACCableLength given, or mode 1.
constexpr HBA_UINT32 kNoCableLength = 0xFFFFFFFFu;
constexpr const char* kInvalidValue =
    "ERROR: NRVTAVO_PortController::modify_instance Invalid or unsupported value specified for mode, speed or "
    "length parameters.";

// Whether the comma-separated `list` holds `speed` (case ignored).
bool lists(const String& list, const String& speed) {
  const std::string text = list.c_str();
  size_t from = 0;
  while (from <= text.size()) {
    const size_t to = std::min(text.find(',', from), text.size());
    if (equal_nocase(text.substr(from, to - from).c_str(), speed.c_str())) return true;
    from = to + 1;
  }
  return false;
}

// Why a request may not be sent, or null when it may.
const char* refusal(const Controller& entry, const Modify_Request<Controller>& request) {
  // Checks run in this order and stop at the first failure. Mode 1 needs nothing else, while modes
  // 2 and 3 need a speed found in the list for that mode.
  const Controller& v = request.values;
  // With no mode, naming the missing mode is kept for requests that carry a speed or length; a
  // request with none of the three fields gets the generic message.
  if (!request.given(&Controller::PortSpeedMode))
    return request.given(&Controller::ConfiguredPortSpeed) || request.given(&Controller::DACCableLength)
               ? "ERROR: NRVTAVO_PortController::modify_instance No PortSpeedMode Specified"
               : kInvalidValue;
  const uint16 mode = v.PortSpeedMode.value;
  if (mode < 1 || mode > 3) return kInvalidValue;
  if (mode == 1) return nullptr;
  if (!request.given(&Controller::ConfiguredPortSpeed))
    return "ERROR: NRVTAVO_PortController::modify_instance No ConfiguredPortSpeed Specified";
  // Mode 3 checks against the forced speeds and mode 2 against the auto-negotiation speeds; a null
  // list refuses every speed.
  const Property<String>& supported = mode == 3 ? entry.ForceSupportedSpeeds : entry.AutoNegSupportedSpeeds;
  if (supported.null || !lists(supported.value, v.ConfiguredPortSpeed.value)) return kInvalidValue;
  // A forced SFP+ port needs the length of its direct-attach cable.
  if (mode == 3 && !request.given(&Controller::DACCableLength) && !entry.InterfaceType.null &&
      entry.InterfaceType.value == kSfpPlus10G)
    return "ERROR: NRVTAVO_PortController::modify_instance Cable Length specified when mode is FORCE and "
           "SFP_PLUS_10GB_TYPE";
  return nullptr;
}

}  // namespace

// The port handle is resolved before the request is checked, so an unresolvable port answers
// MODIFY_INSTANCE_FAILED even for a request that would be refused.
int NRVTAVO_PortController_Provider::modify_instance(const Instance* model, const Instance* instance) {
  const Modify_Texts texts{"NRVTAVO_PortController::modify_instance()",
                           "NRVTAVO_PortController::modify_instance Invalid Parameter",
                           "NRVTAVO_PortController::modify_instance Invalid Instance"};
  return serve_modify<Controller>(model, instance, texts, [](const Service_Lock& lock, Controller& entry,
                                                             const Modify_Request<Controller>& request) {
    const NRVTAVO_EthernetPort* port = functional_port(lock.agent(), entry);
    HBA_NAME handle{};
    if (port == nullptr ||
        !port_of_device(port->DeviceID.value, "ERROR: NRVTAVO_PortController::modify_instance", handle))
      return MODIFY_INSTANCE_FAILED;
    NRV_LOG(NRV_DBG, "NRVTAVO_PortController::modify_instance- Successfully Got MAC,%s", port->DeviceID.value.c_str());
    // A refused request returns before any library call, so neither the adapter nor the entry
    // changes.
    if (const char* why = refusal(entry, request)) {
      NRV_LOG(NRV_ERR, "%s", why);
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    const Controller& v = request.values;
    const HBA_UINT32 mode = v.PortSpeedMode.value;
    // Empty only in mode 1, because refusal has already demanded a speed for modes 2 and 3.
    const std::string speed = request.given(&Controller::ConfiguredPortSpeed) ? v.ConfiguredPortSpeed.value.c_str() : "";
    // A given length is dropped in mode 1 and replaced by kNoCableLength.
    const HBA_UINT32 length =
        request.given(&Controller::DACCableLength) && mode != 1 ? v.DACCableLength.value : kNoCableLength;
    NRV_LOG(NRV_DBG, "NRVTAVO_PortController::modify_instance Cable Length:%d, Mode: %d ,PortSpeed : %s",
            static_cast<int>(length), static_cast<int>(mode), speed.c_str());
    if (NRV_MethodWrapper::SetPhyPortSpeed(handle, speed, mode, length) != RM_STATUS_SUCCESS) {
      NRV_LOG(NRV_ERR, "ERROR: NRVTAVO_PortController::SetPhyPortSpeed failed");
      return MODIFY_INSTANCE_FAILED;
    }
    NRV_LOG(NRV_DBG, "found the key match for instance.");
    // The entry is updated only after the library accepted the change; a failed read-back still
    // answers FAILED, although the adapter already holds the new settings.
    if (!update_speed_settings(entry, handle)) return MODIFY_INSTANCE_FAILED;
    NRV_LOG(NRV_DBG, "NRVTAVO_PortController::modify_instance Successfully updated the map.");
    return MODIFY_INSTANCE_OK;
  });
}

}  // namespace cimple
