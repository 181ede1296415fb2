// NRVTAVO_DiagnosticTest: the catalogue's diagnostic tests and their one
// method, RunDiagnosticService, which runs the test on a port (an Ethernet
// port or an FC port of the catalogue) with the test's catalogue settings and
// leaves a job and two records behind (agent/Diagnostic_Records.h).
//
// The run is a port operation (Port_Operation_Method.h), so no client waits
// for it but its own caller: the request is checked and its settings copied
// under Service_Lock, the test runs and is polled (bounded) holding only the
// port's operation lock, and the job and records are written under
// Service_Lock again.
//
// Return values: 0 the test ran and passed; 1 the port name does not
// convert; 5 a path that is no test of the catalogue, a missing or unknown
// element, missing settings, settings the library must not see (cycles
// outside 1-4000, a pattern that is not hexadecimal, an echo target that is
// not 16 hexadecimal digits), or a cable test on a port without one;
// 40000 plus the routine's status when it failed (40060: another operation
// holds the port).
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_DiagnosticTest.h"

namespace cimple {

class NRVTAVO_DiagnosticTest_Provider : public Catalogue_Provider<NRVTAVO_DiagnosticTest> {
 public:
  static std::span<const Method_Entry<NRVTAVO_DiagnosticTest_Provider>> methods();
  int RunDiagnosticService(const Instance* self, Instance* call);
};

}  // namespace cimple
