// NRVTAVO_ISCSIISNSServerData: the iSNS servers of a port.
// - create_instance adds the server that IPAddress and TCPPort name to the
//   port InitPortMACAddress names, enabled, and rebuilds the iSNS classes:
//   0; 82 for a ChangeableType, a missing or malformed address or TCP port or
//   a bad port; 84 when the library refuses.
// - delete_instance removes a catalogue server from its port: 0; 90 for no
//   such server; 93 when the library refuses.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_ISCSIISNSServerData.h"

namespace cimple {

class NRVTAVO_ISCSIISNSServerData_Provider : public Catalogue_Provider<NRVTAVO_ISCSIISNSServerData> {
 public:
  int create_instance(Instance* instance);
  int delete_instance(const Instance* instance);
};

}  // namespace cimple
