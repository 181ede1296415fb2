// Own_Host_Provider<C>: the host system and chassis in the module's own name
// space.  When no platform answers, the catalogue makes the host's computer
// system and chassis itself, and every association that names the host
// refers to them in the module's name space: a client that follows such a
// reference must find them here.  A platform's instances (their name space
// is the platform's) are not the module's to serve: with a platform this
// provider answers nothing and the references lead to the platform's.
// Everything else is the catalogue template's.
#pragma once

#include "derivedObjects/Catalogue_Provider.h"

namespace cimple {

// True for an instance the catalogue made itself (it carries no other name
// space).
inline bool made_by_module(const Instance* instance) {
  return instance != nullptr && instance->__name_space.size() == 0;
}

template <class C>
class Own_Host_Provider : public Catalogue_Provider<C> {
 public:
  int enum_instances(const Instance* model, const Handler& handler) {
    Handler own{&pass_own, const_cast<Handler*>(&handler)};
    return Catalogue_Provider<C>::enum_instances(model, own);
  }
  int get_instance(const Instance* model, Instance*& instance) {
    const int result = Catalogue_Provider<C>::get_instance(model, instance);
    if (result != GET_INSTANCE_OK || made_by_module(instance)) return result;
    unref(instance);
    instance = nullptr;
    return GET_INSTANCE_NOT_FOUND;
  }

 private:
  // Hands the module's own instances on and drops the platform's; the
  // closing call (null instance) goes through.
  static bool pass_own(Instance* instance, int status, void* data) {
    const Handler& next = *static_cast<const Handler*>(data);
    if (instance != nullptr && !made_by_module(instance)) {
      unref(instance);
      return true;
    }
    return next(instance, status);
  }
};

}  // namespace cimple
