// NRVTAVO_ExtFATDumpAdvancedData: one firmware module's trace settings of a
// chip from the catalogue, and modify of the modes it logs to ("ram",
// "uart", any case) with one trace level per mode.  The module is the entry's
// Description; after the adapter took the change the chip's dump settings are
// published anew (the keys stay).
//
// Return values: 0; 102 for a request of another class, an entry that maps to
// no card, a mode other than ram and uart (or one named twice), or trace
// levels that do not match the modes one for one; 104 for an unknown
// instance or a refusal by the library.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_ExtFATDumpAdvancedData.h"

namespace cimple {

class NRVTAVO_ExtFATDumpAdvancedData_Provider : public Catalogue_Provider<NRVTAVO_ExtFATDumpAdvancedData> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
