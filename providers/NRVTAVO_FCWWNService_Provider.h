// NRVTAVO_FCWWNService: reads and changes the world-wide names (WWPN and
// WWNN) of an FC or FCoE port, restores its factory or non-volatile names and
// reports what kind of change the port allows.  The service and the ports
// come from the catalogue; after a change or a restore every key holding the
// port's name changes, so the whole catalogue is rebuilt.
//
// Return values: 0 done; 32968 invalid port, name or type; 32969 a new name
// is missing; 33068 the path is not the catalogue's WWN service; any other
// value is the library's (or the wrapper's refusal of a name in use).
// WWNOperationStatus starts at 65535 and carries the library's result.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_FCWWNService.h"

namespace cimple {

class NRVTAVO_FCWWNService_Provider : public Catalogue_Provider<NRVTAVO_FCWWNService> {
 public:
  static std::span<const Method_Entry<NRVTAVO_FCWWNService_Provider>> methods();

  int ChangeWWN(const Instance* self, Instance* call);
  int RestoreWWN(const Instance* self, Instance* call);
  int ReadWWN(const Instance* self, Instance* call);
  int GetWWNCapability(const Instance* self, Instance* call);
};

}  // namespace cimple
