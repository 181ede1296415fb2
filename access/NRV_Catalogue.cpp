// The catalogue view's own helpers: the host system, inserting into the map
// of an instance's class, and making instances and associations.
#include "access/NRV_Catalogue.h"

#include "access/NRV_CatalogueText.h"

#include "schema/CIM_ComputerSystem.h"

namespace cimple {

// The first instance in the computer-system map is taken as the host; an empty map gives null.
const Instance* NRV_Catalogue::hostSystem() {
  const Instance_Map& systems = of<CIM_ComputerSystem>();
  return systems.empty() ? nullptr : systems[0];
}

bool NRV_Catalogue::insert(Instance* instance) {
  if (instance == nullptr) return false;
  // The instance is handed over either way: the map keeps it when admitted, and it is destroyed
  // here when refused. Callers must not touch it after a false answer.
  if (admitInstance(map(*instance->meta_class), instance) >= 0) return true;
  destroy(instance);
  return false;
}

const String& moduleNameSpace() {
  static const String name_space(kNrvNamespace);
  return name_space;
}

Instance* makeInstance(const Meta_Class& mc) {
  Instance* instance = create(&mc, true);
  instance->__name_space = moduleNameSpace();
  return instance;
}

Instance* makeEnd(const Instance* end) {
  if (end == nullptr) return nullptr;
  Instance* copy = create(end->meta_class, false);
  set_null_flags(copy, true, true, 1);
  cimple::copy(copy, end, true);
  // An end keeps the namespace it had and gets the module's namespace only when it had none.
  copy->__name_space = end->__name_space.empty() ? moduleNameSpace() : end->__name_space;
  return copy;
}

Instance* makeAssociation(const Meta_Class& mc, const Instance* first, const Instance* second) {
  if (first == nullptr || second == nullptr) return nullptr;
  const Meta_Reference* ends[2] = {};
  size_t found = 0;
  // The first two reference features in the class's declaration order become the ends: first goes
  // into the first of them, second into the second.
  for (size_t i = 0; i < mc.num_meta_features && found < 2; ++i) {
    const Meta_Feature* feature = mc.meta_features[i];
    if (feature->flags & FLAG_REFERENCE) ends[found++] = reinterpret_cast<const Meta_Reference*>(feature);
  }
  // A class with fewer than two references makes no association, and nothing is allocated.
  if (found < 2) return nullptr;
  Instance* association = makeInstance(mc);
  reference_slot(association, ends[0]) = makeEnd(first);
  reference_slot(association, ends[1]) = makeEnd(second);
  return association;
}

}  // namespace cimple
