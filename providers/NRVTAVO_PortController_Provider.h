// NRVTAVO_PortController: the catalogue's port controllers (the link-down
// reason refreshed from the library), and modify of a controller's speed
// settings: PortSpeedMode (1 automatic, 2 automatic with a configured speed,
// 3 forced), ConfiguredPortSpeed (one of the port's supported speeds for the
// mode) and DACCableLength.  The change reaches the adapter and the
// controller is read back from it at once; the adapter keeps it for the next
// rebuild.
//
// Return values: 0; 102 for a request without a mode, a mode outside 1-3, a
// speed missing or not supported for the mode, or a forced SFP+ port without
// a cable length; 104 for an unknown controller, a port that cannot be
// resolved or a refusal by the library.  A refused request writes nothing.
#pragma once

#include "agent/Status_Refresh.h"
#include "derivedObjects/Refresh_Provider.h"
#include "schema/NRVTAVO_PortController.h"

namespace cimple {

class NRVTAVO_PortController_Provider
    : public Refresh_Provider<NRVTAVO_PortController, &UpdatePhyLinkDownReason> {
 public:
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
