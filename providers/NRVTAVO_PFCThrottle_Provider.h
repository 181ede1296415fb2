// NRVTAVO_PFCThrottle: the PFC throttle setting of an FCoE port, and modify
// of it: PFCThrottle "enable" or "disable" (case ignored) is written to the
// adapter and the entry then shows "enabled" or "disabled".
//
// Return values: 0; 102 without PFCThrottle or with any other text (nothing
// is written); 104 for an unknown instance, a port that cannot be resolved
// or a write the library refused.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_PFCThrottle.h"

namespace cimple {

class NRVTAVO_PFCThrottle_Provider : public Catalogue_Provider<NRVTAVO_PFCThrottle> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
