// NRVTAVO_FIPData: the FIP parameters of an FCoE port, and modify of them.
// The items the request gives (PrimaryFabricName, PrimarySwitchName and
// VlanID as one-element arrays, FCMap, CinVlanID) are written; what it leaves
// out, the CIN VLAN included, keeps the adapter's value.  The entry then takes
// the parameters the adapter reports; they apply after a port reset.
//
// Return values: 0; 102 when no item is given or a given one is malformed (a
// name that is not a world-wide name, a VLAN other than "Any" or 1..4094, an
// FC-MAP other than "0x" and six hex digits, a CIN VLAN above 4094, an array
// that is not of one element; nothing is written); 104 for an unknown
// instance, a port that cannot be resolved or a write the library refused.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_FIPData.h"

namespace cimple {

class NRVTAVO_FIPData_Provider : public Catalogue_Provider<NRVTAVO_FIPData> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
