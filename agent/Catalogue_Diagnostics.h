// The adapter diagnostics in the catalogue: the tests every Ethernet port
// offers (beacon, four loopbacks, the FCoE echo and, on a copper 10GBaseT
// port, the PHY cable test), each with its help service, setting data, job
// setting data and capabilities, one diagnostic software identity and one
// diagnostics log, and the associations that tie them to the host system,
// the ports and the Diagnostics profile.  A client picks a test and a port
// from here and runs it through NRVTAVO_DiagnosticTest.RunDiagnosticService.
//
// Contract: the builder is a Feature_Builder (Catalogue_Features.h) run with
// m_DataMutex held once every port is made.  Answers 0; 1 when the data set
// holds no NIC adapter ("NIC Adapter Not present !!!!, return !!!").  A
// refused insert drops that one instance and the build goes on.  The setting
// data and the job setting data of a test carry the test's name as their
// InstanceID; setting data outlives rebuilds (a client's changes stay), so a
// build makes only what is missing.  FC ports are offered the loopbacks and
// the echo test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "agent/Catalogue_Build.h"
#include "agent/Catalogue_Function.h"

namespace cimple {

enum class Diagnostic_Routine : uint8_t { kBeacon, kLoopback, kEcho, kCableTest };

struct Diagnostic_Test_Row {
  const char* name;  // the test's Name, and the InstanceID of its settings
  Diagnostic_Routine routine;
  uint32_t loopback_type;  // the library's loopback type code (loopbacks only)
};

// The tests in their published order; the cable test is the last.
std::span<const Diagnostic_Test_Row> diagnostic_tests();
// The row of the test named `name`, or null.
const Diagnostic_Test_Row* diagnostic_test(const std::string& name);

inline constexpr const char* kDiagnosticsLogId = "NRV:TAVO DiagnosticsLog";

int create_diagnostic_classes(Catalogue_Build& build, const Function_View* unused) NRV_REQUIRES_DATA_LOCK;

}  // namespace cimple
