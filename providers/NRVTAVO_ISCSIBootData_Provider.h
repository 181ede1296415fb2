// NRVTAVO_ISCSIBootData: whether a port boots from iSCSI.  modify_instance
// sets Value (0 or 1) on the adapter and in the catalogue: 0; 102 for a
// missing or other value; 104 for an unknown instance or a refusal.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_ISCSIBootData.h"

namespace cimple {

class NRVTAVO_ISCSIBootData_Provider : public Catalogue_Provider<NRVTAVO_ISCSIBootData> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
