/*
 * Validates and applies a modify of a diagnostic test's settings under serve_modify's service
 * lock. The entry's InstanceID picks the test row. taken_by lists the properties that test
 * accepts, and gives_other refuses a request naming any other non-key property. valid then checks
 * each given value, and only after every check passes are the given values copied into the entry.
 * A refused request therefore leaves the settings untouched, and nothing is written to the
 * adapter.
 */
#include "providers/NRVTAVO_DiagnosticSettingData_Provider.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "agent/Catalogue_Diagnostics.h"
#include "providers/Diagnostic_Routines.h"
#include "providers/Service_Method.h"

namespace cimple {

namespace {

using Setting = NRVTAVO_DiagnosticSettingData;
using Request = Modify_Request<Setting>;

// The properties a test's settings take.
std::span<const std::string_view> taken_by(Diagnostic_Routine routine) {
  // These names must match the schema's property names, because gives_other compares them with
  // each Meta_Property's name.
  static constexpr std::string_view kLoopback[] = {"LoopControlParameter", "LoopPattern", "HaltOnError"};
  static constexpr std::string_view kEcho[] = {"LoopControlParameter", "LoopPattern", "HaltOnError", "TargetDevice"};
  static constexpr std::string_view kBeacon[] = {"BeaconSetState"};
  switch (routine) {
    case Diagnostic_Routine::kLoopback: return kLoopback;
    case Diagnostic_Routine::kEcho: return kEcho;
    case Diagnostic_Routine::kBeacon: return kBeacon;
    // A cable test takes no settings, so any given non-key property is refused for it.
    case Diagnostic_Routine::kCableTest: return {};
  }
  return {};
}

// Whether the request gives a non-key property the test does not take.
bool gives_other(const Request& request, std::span<const std::string_view> taken) {
  const Meta_Class& mc = Setting::static_meta_class;
  for (size_t i = 0; i < mc.num_meta_features; ++i) {
    const auto* mp = reinterpret_cast<const Meta_Property*>(mc.meta_features[i]);
    // Key properties are skipped, so the InstanceID that names the entry never counts as another
    // property.
    if ((mp->flags & FLAG_PROPERTY) == 0 || (mp->flags & FLAG_KEY) != 0) continue;
    // A property counts as given only when its null flag is clear in both the request's model and
    // its values.
    const bool given = *null_flag(&request.model, mp) == 0 && *null_flag(&request.values, mp) == 0;
    if (given && std::find(taken.begin(), taken.end(), std::string_view(mp->name)) == taken.end()) return true;
  }
  return false;
}

// Checks every value the request gives; false after the refusal's message.
bool valid(const Diagnostic_Test_Row& test, const Request& request) {
  const Setting& v = request.values;
  if (request.given(&Setting::LoopControlParameter)) {
    // Only the first element of the array is checked; an empty array is checked as an empty text.
    const bool any = v.LoopControlParameter.value.size() != 0;
    if (!loop_cycles(any ? v.LoopControlParameter.value[0].c_str() : "")) return false;
  }
  const bool echo = test.routine == Diagnostic_Routine::kEcho;
  if (request.given(&Setting::LoopPattern) &&
      !hex_pattern(v.LoopPattern.value.c_str(), 8,
                   echo ? "Error: Buffer pattern exceeds 8 characters" : "Error: loop pattern exceeds 8 characters"))
    return false;
  if (request.given(&Setting::TargetDevice) && v.TargetDevice.value.size() > 16) {
    NRV_LOG(NRV_ERR, "Error: TargetDevice exceeds 16 characters");
    return false;
  }
  // Exactly 2 or 3 is accepted; 1 or 4, for example, is refused.
  if (request.given(&Setting::BeaconSetState) && v.BeaconSetState.value != 2 && v.BeaconSetState.value != 3) {
    NRV_LOG(NRV_ERR, "Invalid BeaconSetState, Valid values are 2 or 3");
    return false;
  }
  return true;
}

// Copies a value only when the request gives it, so properties left out keep the entry's value.
template <class T>
void take(Property<T>& entry, const Property<T>& value, bool given) {
  if (given) entry.set(value.value);
}

}  // namespace

int NRVTAVO_DiagnosticSettingData_Provider::modify_instance(const Instance* model, const Instance* instance) {
  const Modify_Texts texts{"NRVTAVO_DiagnosticSettingData_Provider::modify_instance",
                           "NRVTAVO_DiagnosticSettingData_Provider::modify_instance invalid parameter",
                           "Invalid instance of DiagnosticSetting Data"};
  return serve_modify<Setting>(model, instance, texts, [](const Service_Lock&, Setting& entry, const Request& request) {
    const Diagnostic_Test_Row* test = diagnostic_test(entry.InstanceID.value.c_str());
    // An unknown test and a property outside the test's list are both refused with 102.
    if (test == nullptr || gives_other(request, taken_by(test->routine))) {
      NRV_LOG(NRV_ERR, "Error: Invalid Input Parameter");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    if (test->routine == Diagnostic_Routine::kLoopback) NRV_LOG(NRV_DBG, "Modifying the loopback test parameter");
    if (test->routine == Diagnostic_Routine::kEcho) NRV_LOG(NRV_DBG, "Modifying the echo test parameters");
    // Validation finishes before the first assignment below, so no partial change reaches the
    // entry.
    if (!valid(*test, request)) {
      NRV_LOG(NRV_ERR, "NRVTAVO_DiagnosticSettingData_Provider::MODIFY_INSTANCE_FAILED");
      return MODIFY_INSTANCE_INVALID_PARAMETER;
    }
    const Setting& v = request.values;
    // Only the first element is stored: a request giving {"50", "60"} leaves the entry with
    // {"50"}.
    if (request.given(&Setting::LoopControlParameter))
      entry.LoopControlParameter.set({v.LoopControlParameter.value[0]});
    take(entry.LoopPattern, v.LoopPattern, request.given(&Setting::LoopPattern));
    take(entry.HaltOnError, v.HaltOnError, request.given(&Setting::HaltOnError));
    take(entry.TargetDevice, v.TargetDevice, request.given(&Setting::TargetDevice));
    take(entry.BeaconSetState, v.BeaconSetState, request.given(&Setting::BeaconSetState));
    NRV_LOG(NRV_DBG, "NRVTAVO_DiagnosticSettingData_Provider::MODIFY_INSTANCE_OK");
    return MODIFY_INSTANCE_OK;
  });
}

}  // namespace cimple
