// NRVTAVO_DiagnosticsLog: the catalogue's diagnostics log and ClearLog, which
// removes every diagnostic service and completion record with their log and
// element associations (the jobs stay).
//
// Return values: 0; 33068 the path is not the catalogue's diagnostics log.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_DiagnosticsLog.h"

namespace cimple {

class NRVTAVO_DiagnosticsLog_Provider : public Catalogue_Provider<NRVTAVO_DiagnosticsLog> {
 public:
  static std::span<const Method_Entry<NRVTAVO_DiagnosticsLog_Provider>> methods();
  int ClearLog(const Instance* self, Instance* call);
};

}  // namespace cimple
