// NRVTAVO_RecordLog: the provider's own log, the management library's log and
// the driver logs (NIC, FC, iSCSI), read from the catalogue, with the methods
// that configure them.
// - SetLogParams: provider log: level 1..5, mode 1..4 and, in modes 2 and 4, a
//   trace path inside the module's log directory (else 32968); the logger
//   takes them and saves its configuration; 0.  Library log: level 0..6 and
//   no trace path (else 32968); 40000 + status when the library refuses.
//   Driver logs: the call is unsupported (no return value).
// - ClearLog: empties a driver log's lines, or the provider's records; 0.
// - RequestStateChange: 2 switches the log on, 3 off (32968 otherwise); 0.
// Every method answers 33068 for a path that is no record log of the catalogue.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_RecordLog.h"

namespace cimple {

class NRVTAVO_RecordLog_Provider : public Catalogue_Provider<NRVTAVO_RecordLog> {
 public:
  static std::span<const Method_Entry<NRVTAVO_RecordLog_Provider>> methods();
  int SetLogParams(const Instance* self, Instance* call);
  int ClearLog(const Instance* self, Instance* call);
  int RequestStateChange(const Instance* self, Instance* call);
};

}  // namespace cimple
