// NRVTAVO_ProviderConfigSetting: the three cache settings published as CIM
// setting data.  The provider reads them from the catalogue like every
// catalogue-backed provider and lets a client change `current`, which takes
// effect in the agent at once and is written to the configuration file before
// the change is acknowledged (a change the file would lose is refused).
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_ProviderConfigSetting.h"

namespace cimple {

class NRVTAVO_ProviderConfigSetting_Provider : public Catalogue_Provider<NRVTAVO_ProviderConfigSetting> {
 public:
  // Changes the setting whose instance has the keys of `instance`, when the
  // model lists `current`: 0, MODIFY_INSTANCE_INVALID_PARAMETER for a missing
  // argument or an out-of-range value, MODIFY_INSTANCE_FAILED when there is
  // no such instance or the configuration file could not be written.
  int modify_instance(const Instance* model, const Instance* instance);
};

}  // namespace cimple
