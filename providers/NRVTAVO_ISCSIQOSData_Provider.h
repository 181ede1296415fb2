// NRVTAVO_ISCSIQOSData: the iSCSI QoS limits of a port.  modify_instance
// sets the limits the request gives (a limit it leaves out keeps its value),
// reads them back into the catalogue and marks the setting pending: 0; 102
// for no limit or another ChangeableType; 104 for an unknown instance, a
// refusal of the library or an entry without its associations.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_ISCSIQOSData.h"

namespace cimple {

class NRVTAVO_ISCSIQOSData_Provider : public Catalogue_Provider<NRVTAVO_ISCSIQOSData> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
