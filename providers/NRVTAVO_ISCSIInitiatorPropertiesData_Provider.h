// NRVTAVO_ISCSIInitiatorPropertiesData: the iSCSI name, alias and CHAP
// settings of a port.  modify_instance writes the given name and alias and
// the AuthMethod with its CHAP names and secrets, reads the record back into
// the catalogue (a secret shows only as set) and marks the setting pending:
// 0; 102 for a text too long, an unknown AuthMethod, CHAP values missing or
// of the wrong length, or another ChangeableType; 104 for an unknown
// instance, no AuthMethod or a refusal of the library.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_ISCSIInitiatorPropertiesData.h"

namespace cimple {

class NRVTAVO_ISCSIInitiatorPropertiesData_Provider : public Catalogue_Provider<NRVTAVO_ISCSIInitiatorPropertiesData> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
