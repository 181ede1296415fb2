// NRVTAVO_DriverParameterService: the catalogue's driver-parameter service
// and its one method, DisableAllOASLuns, which disables every OAS LUN setting
// of one initiator port and target and removes the settings and their
// associations from the catalogue.
//
// Return values: 0 done; 32968 an initiator that is not an FC port of the
// catalogue, or a missing or malformed target name; 33068 the path is not the
// catalogue's service; 40000 plus the library's status when a LUN could not
// be disabled (its setting stays published, as it stays enabled).
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_DriverParameterService.h"

namespace cimple {

class NRVTAVO_DriverParameterService_Provider : public Catalogue_Provider<NRVTAVO_DriverParameterService> {
 public:
  static std::span<const Method_Entry<NRVTAVO_DriverParameterService_Provider>> methods();
  int DisableAllOASLuns(const Instance* self, Instance* call);
};

}  // namespace cimple
