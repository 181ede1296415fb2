/*
 * Serves GetHelp. The service entry that self names must list the requested document in the
 * requested format. Only delivery 1 with format 1 is answered, and the answer is an empty
 * DocumentInfo.
 */
#include "providers/NRVTAVO_HelpService_Provider.h"

#include "providers/Service_Method.h"

namespace cimple {

namespace {

constexpr uint32 kNoSuchDocument = 4;
constexpr uint32 kUnsupportedDelivery = 5;

// Whether `service` lists the document in the format.
bool lists(const NRVTAVO_HelpService& service, const Property<String>& document, const Property<uint16>& format) {
  // Any null among the four makes the document count as unlisted. The two arrays are read as pairs
  // by index, up to the shorter one; for example, names {"a","b"} with formats {1} can match only
  // "a" in format 1.
  if (document.null || format.null || service.DocumentsAvailable.null || service.DocumentFormat.null) return false;
  const auto& names = service.DocumentsAvailable.value;
  const auto& formats = service.DocumentFormat.value;
  for (size_t i = 0; i < names.size() && i < formats.size(); ++i)
    if (names[i] == document.value && formats[i] == format.value) return true;
  return false;
}

}  // namespace

using Provider = NRVTAVO_HelpService_Provider;

std::span<const Method_Entry<Provider>> Provider::methods() {
  return service_methods<Provider, NRVTAVO_HelpService>({{"GetHelp", &Provider::GetHelp}});
}

int Provider::GetHelp(const Instance* self, Instance* call) {
  using Call = NRVTAVO_HelpService_GetHelp_method;
  return serve_method<NRVTAVO_HelpService, Call>(
      self, call, {nullptr, "Invalid instance of Help Service"}, [self](const Service_Lock& lock, Call& c) -> uint32 {
        if (!lists(*lock.find<NRVTAVO_HelpService>(self), c.RequestedDocument, c.Format)) return kNoSuchDocument;
        // Format cannot be null here, because lists already returned true for it.
        if (c.RequestedDelivery.null || c.RequestedDelivery.value != 1 || c.Format.value != 1) {
          NRV_LOG(NRV_ERR, "Unsupported Delivery options, Use '1' for proper support");
          return kUnsupportedDelivery;
        }
        c.DocumentInfo.set(String(""));
        return kMethodDone;
      });
}

}  // namespace cimple
