// NRVTAVO_DcbxLldpData: the DCBX and LLDP state of a physical port, and
// modify of it.  Each of the seven states the request gives ("Enab..." or
// "Disab...", case ignored) that differs from the entry is written with its
// key and taken by the entry; an equal one writes nothing.
//
// Return values: 0; 102 when a given state is neither (nothing is written);
// 104 for an unknown instance, a port that cannot be resolved or read, or a
// write the library refused (the states before it stay written).
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_DcbxLldpData.h"

namespace cimple {

class NRVTAVO_DcbxLldpData_Provider : public Catalogue_Provider<NRVTAVO_DcbxLldpData> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
