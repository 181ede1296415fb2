// NRVTAVO_ARPEntry: the ARP entries of the iSCSI ports.  create_instance adds
// the neighbour DesMACAddress/DesIPAddress (literal IPv4 or IPv6) to the ARP
// table of the port whose MAC is MACAddress; delete_instance removes a
// catalogue entry from its port.  Return values as IP_Table_Entry.h says.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_ARPEntry.h"

namespace cimple {

class NRVTAVO_ARPEntry_Provider : public Catalogue_Provider<NRVTAVO_ARPEntry> {
 public:
  int create_instance(Instance* instance);
  int delete_instance(const Instance* instance);
};

}  // namespace cimple
