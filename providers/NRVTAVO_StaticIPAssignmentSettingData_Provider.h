// NRVTAVO_StaticIPAssignmentSettingData: the static IPv4 settings of an
// interface.  modify_instance stages the values the request gives
// (IPv4Address, SubnetMask, GatewayIPv4Address: dotted IPv4; VLANEnabled 0
// or 1; VLANID up to 4094 and no more than the adapter's one-byte field
// holds; Priority 0..7) in the catalogue, and nothing reaches the adapter
// until NRVTAVO_IPConfigurationService applies them.  0; 102 for a request
// that is not one of these instances or gives a value outside those rules
// (nothing is staged then); 104 for an instance the catalogue lacks.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_StaticIPAssignmentSettingData.h"

namespace cimple {

class NRVTAVO_StaticIPAssignmentSettingData_Provider
    : public Catalogue_Provider<NRVTAVO_StaticIPAssignmentSettingData> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
