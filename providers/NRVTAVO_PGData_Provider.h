// NRVTAVO_PGData: the priority groups, PFC priorities, protocol priorities
// and group bandwidths of a physical port (an active and a configured
// instance), and modify of the configured one.  The whole request is checked
// before anything is written; then, in order, the protocol priorities that
// changed, the group and PFC bitmaps (when a group's priorities or the PFC
// priorities changed), PFCEnabled and the bandwidths are written, and the
// CEE part of the catalogue is made anew from what the adapter then reports.
//
// Return values: 0; 102 for the active instance, or a request with a
// priority outside 0..7, a priority in two groups, more than two PFC
// priorities, a PFCEnabled other than "Yes"/"No", or bandwidths that are not
// 8 shares of 0..100 adding up to 100 (nothing is written); 104 for an
// unknown instance, a port that cannot be resolved or a write the library
// refused.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_PGData.h"

namespace cimple {

class NRVTAVO_PGData_Provider : public Catalogue_Provider<NRVTAVO_PGData> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
