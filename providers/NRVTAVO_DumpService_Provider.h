// NRVTAVO_DumpService: collects adapter dumps and steers the adapter's
// event-log (trace) configuration.  Every method's Target is a port of the
// catalogue (an Ethernet or FC port; for a core dump also a down Ethernet
// port; never a virtual function's), named to the library by its DeviceID.
// The three dumps (GenerateExtFATDump, GenerateCoreDump, RetrieveFATDump)
// are port operations (Port_Operation_Method.h): the catalogue is locked to
// check the request and to record the outcome, never while the adapter
// makes the dump.
//
// Return values: 0 done; 4097 the port's name does not convert; 32968 the
// target is not a port of the catalogue, or an invalid mode, level or option;
// 33068 the path is not the catalogue's dump service; 40000 plus the
// library's status when a library call failed (40001 for a dump whose port
// another dump, flash or diagnostic run holds).  A trace-level change or a
// restore publishes the adapter's dump settings anew.
//
// Dump file names are the library's: only plain names (no "/" and no "..")
// with a dump file's ending are listed; an option text longer than the
// library's field is refused, never cut.  The library's counts are capped by
// the wrapper before they size a buffer.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_DumpService.h"

namespace cimple {

class NRVTAVO_DumpService_Provider : public Catalogue_Provider<NRVTAVO_DumpService> {
 public:
  static std::span<const Method_Entry<NRVTAVO_DumpService_Provider>> methods();

  int GenerateExtFATDump(const Instance* self, Instance* call);
  int GetDumpFileNames(const Instance* self, Instance* call);
  int DeleteDumpFiles(const Instance* self, Instance* call);
  int SetAdvancedFATDumpTraceLevel(const Instance* self, Instance* call);
  int RestoreAdvancedFATDumpSetting(const Instance* self, Instance* call);
  int GenerateCoreDump(const Instance* self, Instance* call);
  int RetrieveFATDump(const Instance* self, Instance* call);
};

}  // namespace cimple
