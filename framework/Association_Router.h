// cimple::Association_Router: one CMPI provider for every association class
// of a module.  A CIMOM that is told so (one provider name in its
// registration for all of them) asks it once per associators or references
// request instead of once per association class, and the router hands the
// request in-process to the providers of the classes that may answer it:
// those registered in the request's name space, derived from the request's
// association class (when one is named), and with a reference that can point
// at the source object's class.  Each of them answers through its own MI
// objects, made by its own factory, so the answer is the one the CIMOM would
// have gathered from the class providers, in the routed list's order.
// Instance and method requests name one association class in their path and
// go to its provider alone.
//
// Life: one static router per module; its factories hand out the router's
// own MI objects, each counted as the CIMOM's.  The class MI objects it
// makes are kept until the cleanup of the last MI object the CIMOM holds, or
// any terminating cleanup (a CIMOM shutting down may clean up only one MI
// object of each kind per library), cleans them all up; a later request
// makes them anew.  So an idle unload of one of the CIMOM's MI objects never
// takes the class providers from under requests running through another.  The routed list, the records and registrations it names, and the
// broker must outlive the router.  Safe for concurrent requests.
#pragma once

#include <mutex>
#include <span>
#include <vector>

#include "cmpift.h"
#include "framework/CMPI_Static_Data.h"

namespace cimple {

// One association class the router serves: its provider's registration and
// static adapter record, and the name spaces it is registered in
// (blank-separated, as in the CIMOM's registration).
struct Routed_Class {
  const Provider_Registration* registration;
  CMPI_Static_Data* record;
  const char* name_spaces;
};

class Association_Router {
 public:
  explicit Association_Router(std::span<const Routed_Class> classes);
  Association_Router(const Association_Router&) = delete;
  Association_Router& operator=(const Association_Router&) = delete;

  // The factories' common body: the router's MI object of `kind` ('I', 'M'
  // or 'A'; any other kind: null), with *status (when given) saying which.
  void* create_mi(const CMPIBroker* broker, const CMPIContext* context, char kind, CMPIStatus* status);

  // The classes an association request may reach, in routed order: see the
  // header comment.  `association_class` null or "" means any.
  std::vector<size_t> association_targets(const CMPIObjectPath* source, const char* association_class) const;
  // The class an instance or method request's path names, or -1.
  long class_target(const CMPIObjectPath* path) const;

  // The MI object of `kind` of routed class `index`, made by its factory on
  // first use; null when the factory made none.
  void* class_mi(size_t index, char kind, const CMPIContext* context);
  // Cleans up one of the router's MI objects, and with the last (or a
  // terminating cleanup) every class MI object made so far (see Life).
  CMPIStatus cleanup(const CMPIContext* context, CMPIBoolean terminating);

 private:
  struct Class_Mis {
    void* instance = nullptr;
    void* method = nullptr;
    void* association = nullptr;
  };

  std::span<const Routed_Class> classes_;
  CMPIInstanceMIFT instance_ft_;
  CMPIMethodMIFT method_ft_;
  CMPIAssociationMIFT association_ft_;
  CMPIInstanceMI instance_mi_;
  CMPIMethodMI method_mi_;
  CMPIAssociationMI association_mi_;
  // Recursive: a class provider's load() may up-call through a CIMOM that
  // calls the router again on the same thread.
  mutable std::recursive_mutex mutex_;
  const CMPIBroker* broker_ = nullptr;  // guarded by mutex_
  int objects_ = 0;                     // guarded by mutex_; MI objects the CIMOM holds
  std::vector<Class_Mis> mis_;          // guarded by mutex_; one per routed class
};

}  // namespace cimple

// The router of a module: provider name P, its factories (P_Create_InstanceMI,
// P_Create_MethodMI, P_Create_AssociationMI) over the routed classes TABLE.
#define NRV_ASSOCIATION_ROUTER(P, TABLE)                                                                  \
  namespace cimple {                                                                                      \
  namespace {                                                                                             \
  Association_Router P##_router{TABLE};                                                                   \
  }                                                                                                       \
  }                                                                                                       \
  extern "C" CMPIInstanceMI* P##_Create_InstanceMI(const CMPIBroker* broker, const CMPIContext* context,  \
                                                   CMPIStatus* status) {                                  \
    return static_cast<CMPIInstanceMI*>(cimple::P##_router.create_mi(broker, context, 'I', status));     \
  }                                                                                                       \
  extern "C" CMPIMethodMI* P##_Create_MethodMI(const CMPIBroker* broker, const CMPIContext* context,      \
                                               CMPIStatus* status) {                                      \
    return static_cast<CMPIMethodMI*>(cimple::P##_router.create_mi(broker, context, 'M', status));       \
  }                                                                                                       \
  extern "C" CMPIAssociationMI* P##_Create_AssociationMI(const CMPIBroker* broker,                        \
                                                         const CMPIContext* context, CMPIStatus* status) { \
    return static_cast<CMPIAssociationMI*>(cimple::P##_router.create_mi(broker, context, 'A', status));  \
  }
