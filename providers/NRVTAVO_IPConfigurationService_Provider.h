// NRVTAVO_IPConfigurationService: ApplySettingToIPProtocolEndpoint writes the
// static settings that `Configuration` (an IP assignment setting data of the
// endpoint) orders to the adapter port behind `Endpoint`, then copies them
// into the endpoint and its default gateway.  0 when written, or when the
// configuration orders no static settings (nothing is written then); a path,
// configuration or endpoint the catalogue lacks or does not link, or a
// refused write, fails the call (return value 4, the call itself failed).
// The other methods are unsupported.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"
#include "schema/NRVTAVO_IPConfigurationService.h"

namespace cimple {

class NRVTAVO_IPConfigurationService_Provider : public Catalogue_Provider<NRVTAVO_IPConfigurationService> {
 public:
  static std::span<const Method_Entry<NRVTAVO_IPConfigurationService_Provider>> methods();
  int ApplySettingToIPProtocolEndpoint(const Instance* self, Instance* call);
};

}  // namespace cimple
