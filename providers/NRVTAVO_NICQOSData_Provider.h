// NRVTAVO_NICQOSData: the bandwidth limit of a NIC port, and modify of it:
// Value (bits per second) is written with the port's other QoS limits kept,
// and the entry takes the limit the adapter then reports.
//
// Return values: 0; 102 without a Value or with another ChangeableType
// (nothing is written); 104 for an unknown instance, a port that cannot be
// resolved or a library refusal.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_NICQOSData.h"

namespace cimple {

class NRVTAVO_NICQOSData_Provider : public Catalogue_Provider<NRVTAVO_NICQOSData> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
