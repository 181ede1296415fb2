/*
 * Turns the router's three CMPI tables into forwarding functions. Each slot is a Forward
 * instantiation that recovers the router from the MI handle, picks target class indexes and
 * fetches each target's own MI object through class_mi. It then calls the same slot on that
 * object. create_mi counts the router's MI objects and cleanup counts them down; the cached class
 * MI objects are cleaned up only at zero or on a terminating cleanup. A recursive mutex guards the
 * broker, the count and the cache, while target selection only reads the routed list.
 */
#include "framework/Association_Router.h"

#include <string_view>
#include <tuple>

#include "framework/Association_Walk.h"
#include "framework/CMPI_Delivery.h"
#include "framework/Module_Entry.h"

namespace cimple {

namespace {

constexpr CMPIStatus kOk{CMPI_RC_OK, nullptr};
constexpr CMPIStatus kFailed{CMPI_RC_ERR_FAILED, nullptr};

// The constructor sets every MI object the router hands out to have the router itself as handle,
// so this cast recovers it. const is cast away because class_mi and cleanup change the router's
// cache.
Association_Router& router_of(const void* handle) {
  return *static_cast<Association_Router*>(const_cast<void*>(handle));
}

// Whether the blank-separated `list` holds `name` (case-insensitively).
bool listed(std::string_view list, std::string_view name) {
  // Walks the list token by token. For "root/cimv2 root/interop" and "ROOT/INTEROP": the first
  // token fails, the list shrinks to "root/interop", find gives npos, and substr(0, npos) takes
  // the whole rest, which matches. An empty list answers false.
  while (!list.empty()) {
    const size_t blank = list.find(' ');
    if (equal_nocase(list.substr(0, blank), name)) return true;
    list = blank == std::string_view::npos ? std::string_view{} : list.substr(blank + 1);
  }
  return false;
}

const Meta_Repository* repository_of(const Routed_Class& routed) {
  return routed.registration->meta_class->meta_repository;
}

template <class MI>
constexpr char kind_of();
template <>
constexpr char kind_of<CMPIInstanceMI>() { return 'I'; }
template <>
constexpr char kind_of<CMPIMethodMI>() { return 'M'; }
template <>
constexpr char kind_of<CMPIAssociationMI>() { return 'A'; }

// The router's function for the MI table slot `Slot`: every slot this router forwards takes
// the MI, the context, the result and an object path, then slot-specific arguments.
template <auto Slot>
struct Forward;

// The partial specialization deduces the table type, MI type and trailing argument types from the
// member pointer's own type, so one template serves every forwarded slot. A slot without the four
// leading parameters matches nothing and fails to compile.
template <class FT, class MI, class... Args,
          CMPIStatus (*FT::*Slot)(MI*, const CMPIContext*, const CMPIResult*, const CMPIObjectPath*, Args...)>
struct Forward<Slot> {
  // An instance or method request goes to the provider of its path's class; a class the
  // router does not serve fails, as in the class's own adapter.
  static CMPIStatus to_class(MI* mi, const CMPIContext* ctx, const CMPIResult* rslt, const CMPIObjectPath* op,
                             Args... args) noexcept {
    if (mi == nullptr) return kFailed;
    try {
      Association_Router& router = router_of(mi->hdl);
      // A negative index means the path carried no class name or named no routed class.
      const long index = router.class_target(op);
      if (index < 0) return kFailed;
      auto* target = static_cast<MI*>(router.class_mi(static_cast<size_t>(index), kind_of<MI>(), ctx));
      return target == nullptr ? kFailed : (target->ft->*Slot)(target, ctx, rslt, op, args...);
    } catch (...) {
      return kFailed;
    }
  }

  // An association request goes to every routed class that may answer it, in order; the
  // first failure is the answer.  The first argument after the path names the association
  // class: the association class of associators, the result class of references.
  static CMPIStatus to_associations(MI* mi, const CMPIContext* ctx, const CMPIResult* rslt,
                                    const CMPIObjectPath* op, Args... args) noexcept {
    if (mi == nullptr) return kFailed;
    try {
      Association_Router& router = router_of(mi->hdl);
      // std::tie makes a tuple of references to the pack, so its first element can be read without
      // naming each slot's own parameter list.
      const char* association_class = std::get<0>(std::tie(args...));
      // With no target the loop is skipped and the answer is success with nothing delivered. This
      // happens for an unknown source class, an unknown named class, or no class listed in the
      // name space.
      for (size_t index : router.association_targets(op, association_class)) {
        auto* target = static_cast<MI*>(router.class_mi(index, kind_of<MI>(), ctx));
        if (target == nullptr) return kFailed;
        const CMPIStatus status = (target->ft->*Slot)(target, ctx, rslt, op, args...);
        // Results delivered by earlier targets stay delivered; the failing status goes back
        // unchanged, message included.
        if (status.rc != CMPI_RC_OK) return status;
      }
      return kOk;
    } catch (...) {
      return kFailed;
    }
  }
};

template <class MI>
CMPIStatus cleanup_all(MI* mi, const CMPIContext* ctx, CMPIBoolean terminating) {
  // Each table has its own instantiation, but all lead to the one router, so instance, method and
  // association cleanups draw on the same objects_ count.
  return mi == nullptr ? kOk : router_of(mi->hdl).cleanup(ctx, terminating);
}

constexpr const char* kRouterName = "associationRouter";

// Cleans up one class MI object through its own table.
template <class MI>
CMPIrc clean(void* mi, const CMPIContext* ctx, CMPIBoolean terminating) {
  auto* typed = static_cast<MI*>(mi);
  return typed->ft->cleanup(typed, ctx, terminating).rc;
}

}  // namespace

// Every MI object's handle is this router, which router_of relies on, so the router must stay at
// this address while the CIMOM holds its MI objects.
Association_Router::Association_Router(std::span<const Routed_Class> classes)
    : classes_(classes),
      instance_ft_{CMPIVersion100,
                   CMPIVersion100,
                   kRouterName,
                   cleanup_all<CMPIInstanceMI>,
                   Forward<&CMPIInstanceMIFT::enumerateInstanceNames>::to_class,
                   Forward<&CMPIInstanceMIFT::enumerateInstances>::to_class,
                   Forward<&CMPIInstanceMIFT::getInstance>::to_class,
                   Forward<&CMPIInstanceMIFT::createInstance>::to_class,
                   Forward<&CMPIInstanceMIFT::modifyInstance>::to_class,
                   Forward<&CMPIInstanceMIFT::deleteInstance>::to_class,
                   Forward<&CMPIInstanceMIFT::execQuery>::to_class},
      method_ft_{CMPIVersion100, CMPIVersion100, kRouterName, cleanup_all<CMPIMethodMI>,
                 Forward<&CMPIMethodMIFT::invokeMethod>::to_class},
      association_ft_{CMPIVersion100,
                      CMPIVersion100,
                      kRouterName,
                      cleanup_all<CMPIAssociationMI>,
                      Forward<&CMPIAssociationMIFT::associators>::to_associations,
                      Forward<&CMPIAssociationMIFT::associatorNames>::to_associations,
                      Forward<&CMPIAssociationMIFT::references>::to_associations,
                      Forward<&CMPIAssociationMIFT::referenceNames>::to_associations},
      instance_mi_{this, &instance_ft_},
      method_mi_{this, &method_ft_},
      association_mi_{this, &association_ft_} {}

void* Association_Router::create_mi(const CMPIBroker* broker, const CMPIContext*, char kind, CMPIStatus* status) {
  void* mi = nullptr;
  switch (kind) {
    case 'I': mi = &instance_mi_; break;
    case 'M': mi = &method_mi_; break;
    case 'A': mi = &association_mi_; break;
    default: break;
  }
  if (mi != nullptr) {
    // broker_ keeps the latest factory's broker, which class_mi hands to class factories. The
    // count grows only for a kind actually handed out, since only those objects ever reach
    // cleanup.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    broker_ = broker;
    ++objects_;
  }
  if (status) *status = CMPIStatus{mi ? CMPI_RC_OK : CMPI_RC_ERR_FAILED, nullptr};
  return mi;
}

std::vector<size_t> Association_Router::association_targets(const CMPIObjectPath* source,
                                                            const char* association_class) const {
  std::vector<size_t> out;
  if (classes_.empty()) return out;
  // Names in the request are looked up in the first routed class's repository, once for all routed
  // classes.
  const Meta_Repository* repository = repository_of(classes_.front());
  const Meta_Class* source_class = find_meta_class(repository, class_name_of(source));
  if (source_class == nullptr) return out;  // every class provider would answer nothing
  const Meta_Class* wanted = nullptr;
  if (name_given(association_class)) {
    wanted = find_meta_class(repository, association_class);
    if (wanted == nullptr) return out;
  }
  const std::string name_space = name_space_of(source);
  for (size_t i = 0; i < classes_.size(); ++i) {
    const Meta_Class* mc = classes_[i].registration->meta_class;
    if (!listed(classes_[i].name_spaces, name_space)) continue;
    // Keeps a class only when it is the named class or derives from it. A request naming a base
    // association therefore reaches each routed subclass, in routed order.
    if (wanted != nullptr && !is_subclass(wanted, mc)) continue;
    if (may_refer_to(mc, source_class)) out.push_back(i);
  }
  return out;
}

long Association_Router::class_target(const CMPIObjectPath* path) const {
  const char* name = class_name_of(path);
  if (name == nullptr) return -1;
  for (size_t i = 0; i < classes_.size(); ++i)
    if (equal_nocase(classes_[i].registration->meta_class->name, name)) return static_cast<long>(i);
  return -1;
}

void* Association_Router::class_mi(size_t index, char kind, const CMPIContext* context) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // mis_ starts empty and is sized to the routed list on first use, so indexes from class_target
  // and association_targets fall inside it.
  if (mis_.size() != classes_.size()) mis_.resize(classes_.size());
  Class_Mis& held = mis_[index];
  void*& mi = kind == 'I' ? held.instance : kind == 'M' ? held.method : held.association;
  if (mi == nullptr) {
    const Routed_Class& routed = classes_[index];
    // No status is asked for, since a null object alone tells the caller of failure. A null also
    // leaves the slot empty, so the next request tries the factory again.
    mi = cimple::create_mi(routed.record, routed.registration, broker_, context, kind, nullptr);
  }
  return mi;
}

CMPIStatus Association_Router::cleanup(const CMPIContext* context, CMPIBoolean terminating) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Example: with two router MI objects held, a non-terminating cleanup leaves one and returns OK
  // with every class MI object kept. The second cleanup brings the count to zero and cleans the
  // cache. A terminating cleanup cleans it whatever the count.
  if (objects_ > 0) --objects_;
  if (objects_ > 0 && !terminating) return CMPIStatus{CMPI_RC_OK, nullptr};
  CMPIrc answer = CMPI_RC_OK;
  for (Class_Mis& held : mis_) {
    // An MI object whose cleanup keeps its provider loaded stays, to be cleaned up later.
    auto clean_up = [&](void*& mi, CMPIrc (*clean_as)(void*, const CMPIContext*, CMPIBoolean)) {
      if (mi == nullptr) return;
      const CMPIrc rc = clean_as(mi, context, terminating);
      if (rc == CMPI_RC_OK)
        mi = nullptr;
      else
        answer = rc;
    };
    // A failing slot does not stop the others; the last failure seen becomes the answer.
    clean_up(held.instance, clean<CMPIInstanceMI>);
    clean_up(held.method, clean<CMPIMethodMI>);
    clean_up(held.association, clean<CMPIAssociationMI>);
  }
  if (answer != CMPI_RC_OK) ++objects_;  // the CIMOM keeps this MI object
  return CMPIStatus{answer, nullptr};
}

}  // namespace cimple
