// NRVTAVO_DiagnosticSettingData: the settings each diagnostic test runs with
// (its InstanceID is the test's name), and modify of them.  A change is
// checked whole, then replaces the catalogue's values at once; the settings
// outlive rebuilds (the adapter does not keep them).  What a test takes:
// the loopbacks LoopControlParameter (cycles, 1-4000), LoopPattern (at most
// 8 hexadecimal digits) and HaltOnError; the echo test those and
// TargetDevice (at most 16 characters; a run needs a port name of 16
// hexadecimal digits); the beacon BeaconSetState (2 on, 3 off).
//
// Return values: 0; 102 a request that is no instance of the class, a value
// out of range, or a property the test does not take; 104 an InstanceID the
// catalogue lacks.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_DiagnosticSettingData.h"

namespace cimple {

class NRVTAVO_DiagnosticSettingData_Provider : public Catalogue_Provider<NRVTAVO_DiagnosticSettingData> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
