// The one builder behind every association class of the adapter catalogue:
// associate<A>(build, label, first, second) links two instances through A,
// whose references (taken in declaration order from A's generated meta-data)
// receive shared key copies of the two ends, and inserts it into A's map.
// The few log texts that differ from the common ones live in one table in
// Association_Builder.cpp.
//
// Contract: m_DataMutex held (runs inside updateAdapterMaps).  Answers the
// association now owned by its map, or null after logging at NRV_CRIT: a
// missing end (the class's "wrong input" text), an end whose class does not
// fit the reference, or a refused insert (the class's insert-failure text).
// The ends are not changed and stay owned by their maps.
#pragma once

#include <string>
#include <utility>

#include "agent/Catalogue_Build.h"

namespace cimple {

Instance* build_association(Catalogue_Build& build, Instance_Map& map, const Meta_Class* mc, const std::string& label,
                            const Instance* first, const Instance* second);

template <class A>
A* associate(Catalogue_Build& build, const std::string& label, const Instance* first, const Instance* second)
    NRV_REQUIRES_DATA_LOCK {
  return static_cast<A*>(
      build_association(build, agent_map<A>(build.agent), &A::static_meta_class, label, first, second));
}

// Inserts `data` (a refusal logs `failure`, by default its map's text) and
// links it, labelled by its InstanceID, to `first` through First_Link and to
// `second` through Second_Link, each with `data` as the second end.  The two
// links, or two nulls when an insert was refused (what was inserted stays).
template <class First_Link, class Second_Link, class D>
std::pair<First_Link*, Second_Link*> insert_linked(Catalogue_Build& build, D* data, const Instance* first,
                                                   const Instance* second, const char* failure = nullptr)
    NRV_REQUIRES_DATA_LOCK {
  const std::string label = data->InstanceID.value.c_str();
  Instance* inserted = insert_instance(build.agent, data, failure);
  if (inserted == nullptr) return {};
  auto* to_first = associate<First_Link>(build, label, first, inserted);
  auto* to_second = to_first ? associate<Second_Link>(build, label, second, inserted) : nullptr;
  if (to_second == nullptr) return {};
  return {to_first, to_second};
}

// The two single references of an association class, in declaration order
// (null when the class has fewer).
struct Association_Ends {
  const Meta_Reference* first = nullptr;
  const Meta_Reference* second = nullptr;
};
Association_Ends association_ends(const Meta_Class* mc);

}  // namespace cimple
