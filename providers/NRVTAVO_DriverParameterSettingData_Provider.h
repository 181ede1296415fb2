// NRVTAVO_DriverParameterSettingData: the FCoE driver's parameters, read from
// the catalogue (current values refreshed from the library), and the
// optimized-access-storage (OAS) LUN settings of the same class.
// - modify_instance sets a current parameter (global or per port,
//   persistent or not) on the adapter and in the catalogue: 0, 102 for a
//   missing value or an instance that is not a current value, 104 for an
//   unknown instance or a refusal by the library.
// - create_instance enables OAS for the initiator, target and LUN its
//   InstanceID names (OAS_Setting_Id.h) and publishes the setting with its
//   service and FC-port associations: 0, 80 when it exists, 82 for a malformed
//   InstanceID, 84 when the library refuses.
// - delete_instance disables OAS for an OAS setting and removes it and its
//   associations: 0, 90 for no such OAS setting, 93 when the library refuses.
#pragma once

#include "agent/Status_Refresh.h"
#include "derivedObjects/Refresh_Provider.h"
#include "schema/NRVTAVO_DriverParameterSettingData.h"

namespace cimple {

class NRVTAVO_DriverParameterSettingData_Provider
    : public Refresh_Provider<NRVTAVO_DriverParameterSettingData, &UpdateDriverParameters> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
  int create_instance(Instance* instance);
  int delete_instance(const Instance* instance);
};

}  // namespace cimple
