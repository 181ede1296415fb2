// Catalogue_Access: the one way code outside the agent reaches the catalogue
// (the maps) and the adapter data set.  It holds nothing itself: every
// accessor checks at run time that the calling thread holds m_DataMutex and
// tells Clang's analysis so, so an access made through it is as safe as the
// lock its maker holds.  It is handed out by ProviderAgent::with_catalogue
// (which holds m_DataMutex around the call) and by Service_Lock (which holds
// it for a service's whole call); a catalogue builder, which runs with the
// lock held, may make one of its own.
//
// Contract: instances reached through it belong to the catalogue; change
// them in place, never keep them past the lock's life.
#pragma once

#include <memory>
#include <utility>

#include "agent/Catalogue_Maps.h"
#include "framework/Meta.h"

namespace cimple {

class Catalogue_Access {
 public:
  explicit Catalogue_Access(ProviderAgent& agent) : agent_(agent) {}

  ProviderAgent& agent() const NRV_ASSERT_CAPABILITY(ProviderAgent::m_DataMutex) {
    ProviderAgent::m_DataMutex.assert_held();
    return agent_;
  }

  template <class C>
  Instance_Map& map() const {
    return agent_map<C>(agent());
  }
  // The entry of C's map whose keys equal those of `keys`, or null (also for
  // a null `keys` or one of another class).
  template <class C>
  C* find(const Instance* keys) const {
    if (keys == nullptr || keys->meta_class == nullptr) return nullptr;
    if (!is_subclass(&C::static_meta_class, keys->meta_class) &&
        !is_subclass(keys->meta_class, &C::static_meta_class))
      return nullptr;
    return static_cast<C*>(map<C>().lookup(keys));
  }
  // The adapter data set (m_pData); null before the agent made one.
  std::unique_ptr<Data>& data() const { return agent().m_pData; }

 private:
  ProviderAgent& agent_;
};

// Runs fn(access) with m_DataMutex held and answers what fn answers.
template <class Fn>
decltype(auto) ProviderAgent::with_catalogue(Fn&& fn) {
  Auto_Mutex data(m_DataMutex);
  const Catalogue_Access access(*this);
  return std::forward<Fn>(fn)(access);
}

}  // namespace cimple
