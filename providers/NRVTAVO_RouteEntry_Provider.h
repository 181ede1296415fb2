// NRVTAVO_RouteEntry: the routes of the iSCSI ports.  create_instance adds
// the route Destination/SubnetMask/Gateway (literal IPv4 or IPv6) to the
// route table of the port whose MAC is MACAddress; delete_instance removes a
// catalogue route from its port.  A route keeps its InstanceID across a
// rebuild.  Return values as IP_Table_Entry.h says.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_RouteEntry.h"

namespace cimple {

class NRVTAVO_RouteEntry_Provider : public Catalogue_Provider<NRVTAVO_RouteEntry> {
 public:
  int create_instance(Instance* instance);
  int delete_instance(const Instance* instance);
};

}  // namespace cimple
