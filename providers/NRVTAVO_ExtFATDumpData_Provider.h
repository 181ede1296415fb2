// NRVTAVO_ExtFATDumpData: a chip's dump settings from the catalogue, and
// modify of its RetentionCount (written to the adapter, then taken by the
// entry).  The dump directory is the adapter's own: a request that names
// DumpDirectory is refused as a whole and changes nothing.
//
// Return values: 0; 102 for a request of another class, one that names no
// modifiable property, or one that names DumpDirectory; 104 for an unknown
// instance, a chip whose port cannot be resolved or a refusal by the library.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_ExtFATDumpData.h"

namespace cimple {

class NRVTAVO_ExtFATDumpData_Provider : public Catalogue_Provider<NRVTAVO_ExtFATDumpData> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
