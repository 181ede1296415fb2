// The steps the iSCSI setting-data writes share: finding the catalogue's
// entry a request names, keeping its ChangeableType, resolving the port the
// entry stores, and marking the entry's associations pending once the
// adapter took a change.
//
// Contract: called with a Service_Lock held; entries and associations are
// the catalogue's, changed in place.
#pragma once

#include "providers/Service_Method.h"

namespace cimple {

// The entry of C's map with the keys of `instance`, or null after `invalid`
// (also for a null instance or one of another class).
template <class C>
C* setting_entry(const Service_Lock& lock, const Instance* instance, const char* invalid) {
  C* entry = lock.find<C>(instance);
  if (entry == nullptr) NRV_LOG(NRV_ERR, "%s", invalid);
  return entry;
}

// The request keeps the entry's ChangeableType (not given: kept).
template <class C>
bool changeable_kept(const Modify_Request<C>& request, const C& entry) {
  return !request.given(&C::ChangeableType) ||
         (!entry.ChangeableType.is_null() && request.values.ChangeableType.value == entry.ChangeableType.value);
}

// IsPending 2 on every A whose SettingData is `entry`; answers how many.
template <class A>
size_t mark_pending(const Service_Lock& lock, const Instance* entry) {
  size_t marked = 0;
  Instance_Map& links = lock.map<A>();
  for (size_t i = 0; i < links.size(); ++i) {
    auto* link = static_cast<A*>(links[i]);
    if (link->SettingData == nullptr || !key_eq(link->SettingData, entry)) continue;
    link->IsPending.set(2);
    ++marked;
  }
  return marked;
}

}  // namespace cimple
