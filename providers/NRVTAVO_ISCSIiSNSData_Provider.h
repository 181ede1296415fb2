// NRVTAVO_ISCSIiSNSData: the iSNS server of a port that has exactly one.
// modify_instance replaces the server (address, TCP port) and its enable
// state on the adapter and rebuilds the iSNS classes: 0; 102 for nothing
// given, an address that is not dotted IPv4, a TCP port outside 1..65535 or
// another ChangeableType; 104 for an unknown instance or a refusal.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_ISCSIiSNSData.h"

namespace cimple {

class NRVTAVO_ISCSIiSNSData_Provider : public Catalogue_Provider<NRVTAVO_ISCSIiSNSData> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
