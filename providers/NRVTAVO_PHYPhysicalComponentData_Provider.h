// NRVTAVO_PHYPhysicalComponentData: the catalogue's 10GBaseT PHY settings,
// and modify of them: CableNVP (1-100, which the cable test uses) and the
// advertised line rates LineRateAdvertised_10G, _1G and _100MB (0 or 1 each;
// one not given keeps its current value).  Every given field is checked
// before the first write; the entry (and, for the NVP, the PHY component)
// takes the new values at once and the adapter keeps them for the next
// rebuild.
//
// Return values: 0; 102 when no field is given or one is out of range; 104
// for an unknown instance, a PHY without a port to reach it by, or a refusal
// by the library.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_PHYPhysicalComponentData.h"

namespace cimple {

class NRVTAVO_PHYPhysicalComponentData_Provider : public Catalogue_Provider<NRVTAVO_PHYPhysicalComponentData> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
