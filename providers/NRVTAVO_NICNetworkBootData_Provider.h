// NRVTAVO_NICNetworkBootData: the catalogue's network-boot settings of the
// Ethernet ports, and modify of one: Value 1 turns boot on with BootMethod
// "PXE" or "iBFT" (case ignored), Value 0 turns it off.  The entry takes the
// new state at once and the adapter keeps it for the next rebuild; a request
// equal to the current state changes nothing.
//
// Return values: 0; 102 without a Value, with a Value other than 0 and 1, or
// with Value 1 and no known method; 104 for an unknown instance, a port that
// cannot be resolved or a refusal by the library.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_NICNetworkBootData.h"

namespace cimple {

class NRVTAVO_NICNetworkBootData_Provider : public Catalogue_Provider<NRVTAVO_NICNetworkBootData> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
