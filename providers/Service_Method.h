// The shape every extrinsic method of a service provider shares, written
// once: the prologue (Service_Lock), return_value 0, the check that the
// object path names the service's own catalogue instance (else 33068), then
// the method's body, whose answer becomes return_value.  Also the method
// table of a service provider and the resolution of ports named by clients
// or by catalogue instances.
//
// Contract: a method answers INVOKE_METHOD_OK whenever it ran; its outcome is
// return_value.  The body runs with m_DataMutex held (through the lock it is
// given) and must not wait without a bound.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "access/NRV_Catalogue.h"
#include "access/RM_Types.h"
#include "agent/Service_Lock.h"
#include "framework/Provider_Proc.h"
#include "framework/String.h"
#include "logging/Log.h"

namespace cimple {

// Return values the service methods share.
inline constexpr uint32 kMethodDone = 0;
inline constexpr uint32 kInvalidParameter = 32968;
inline constexpr uint32 kMissingValue = 32969;
inline constexpr uint32 kWrongService = 33068;

// How a method announces itself and refuses a path that is not its service.
struct Method_Texts {
  const char* entry;            // logged at NRV_DBG first; null: none
  const char* invalid_service;  // logged when the path is not the service
  int invalid_level = NRV_ERR;
};

// The first step of every method of the catalogue service class S: logs
// the entry text, then 0 when `self` names S's catalogue instance, else 33068
// after the invalid-service text.
template <class S>
uint32 service_check(const Service_Lock& lock, const Instance* self, const Method_Texts& texts) {
  if (texts.entry != nullptr) NRV_LOG(NRV_DBG, "%s", texts.entry);
  if (lock.find<S>(self) != nullptr) return kMethodDone;
  NRV_LOG(texts.invalid_level, "%s", texts.invalid_service);
  return kWrongService;
}

// Runs `body(lock, record)` for the call record of type Call, on behalf of
// the catalogue service class S.
template <class S, class Call, class Body>
int serve_method(const Instance* self, Instance* call, const Method_Texts& texts, Body&& body) {
  auto& record = *static_cast<Call*>(call);
  const Service_Lock lock;
  if (const uint32 refused = service_check<S>(lock, self, texts)) {
    record.return_value.set(refused);
    return INVOKE_METHOD_OK;
  }
  record.return_value.set(static_cast<uint32>(body(lock, record)));
  return INVOKE_METHOD_OK;
}

// How an intrinsic modify of catalogue class C announces itself and refuses
// a request that names no entry of C.
struct Modify_Texts {
  const char* entry;              // logged at NRV_DBG first
  const char* invalid_parameter;  // no model or instance of C: 102
  const char* invalid_instance;   // no such entry in C's map: 104
  int invalid_parameter_level = NRV_ERR;
};

// The instance of a modify as the request carries it: which properties it
// names (the model's non-null ones: the property list, or every property the
// client sent) and their values (the instance's).  A property the list names
// but the client sent no value for is not given: there is nothing to apply.
template <class C>
struct Modify_Request {
  const C& model;
  const C& values;
  template <class T, class K>
  bool given(Property<T> K::*property) const {
    return !(model.*property).null && !(values.*property).null;
  }
};

// The shape of every modify of a catalogue class: the prologue, the checks
// that the request is an instance of C and names an entry of C's map, then
// `body(lock, entry, request)` with the entry the request names, whose answer
// is the modify's.
template <class C, class Body>
int serve_modify(const Instance* model, const Instance* instance, const Modify_Texts& texts, Body&& body) {
  const Service_Lock lock;
  NRV_LOG(NRV_DBG, "%s", texts.entry);
  auto of_class = [](const Instance* i) { return i != nullptr && i->meta_class == &C::static_meta_class; };
  if (!of_class(model) || !of_class(instance)) {
    NRV_LOG(texts.invalid_parameter_level, "%s", texts.invalid_parameter);
    return MODIFY_INSTANCE_INVALID_PARAMETER;
  }
  C* entry = lock.find<C>(instance);
  if (entry == nullptr) {
    NRV_LOG(NRV_ERR, "%s", texts.invalid_instance);
    return MODIFY_INSTANCE_FAILED;
  }
  const Modify_Request<C> request{*static_cast<const C*>(model), *static_cast<const C*>(instance)};
  return body(lock, *entry, request);
}

// The method table of provider P of class C: `own`, then every other method
// C declares or inherits, answering unsupported (P::unsupported_method).
template <class P, class C>
std::span<const Method_Entry<P>> service_methods(std::initializer_list<Method_Entry<P>> own) {
  static const std::vector<Method_Entry<P>> table = [&] {
    std::vector<Method_Entry<P>> entries(own);
    const Meta_Class& mc = C::static_meta_class;
    for (size_t i = 0; i < mc.num_meta_features; ++i) {
      const Meta_Feature* f = mc.meta_features[i];
      if ((f->flags & FLAG_METHOD) == 0) continue;
      bool served = false;
      for (const auto& e : entries) served = served || equal_nocase(e.name, f->name);
      if (!served) entries.push_back({f->name, &P::unsupported_method});
    }
    return entries;
  }();
  return table;
}

// The entry of C's map whose DeviceID is `device_id`, or null.
template <class C>
C* with_device_id(const Service_Lock& lock, const std::string& device_id) {
  return findIn<C>(lock.map<C>(), [&](const C& p) { return textOf(p.DeviceID) == device_id; });
}

// The port a catalogue instance names by its 16-digit device identifier,
// through the colon form.  False after "<provider>::Id2HBAName failed" or
// "<provider>::str2HBAName failed" at NRV_ERR.
bool port_of_device(const String& device_id, const char* provider, HBA_NAME& name);

// A port identifier a client sends: exactly 16 hexadecimal digits, either
// case.  False (after "INVALID WWN") for anything else, null included.
bool port_identifier(const Property<String>& text, HBA_NAME& name);

}  // namespace cimple
