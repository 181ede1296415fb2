// Dispatch: namespace and class checks, and provider selection per operation.
#include "host/Dispatch.h"

#include <algorithm>

namespace nrv::host {

namespace {

// What an operation needs of a provider, and what a CIMOM answers for a known class that has
// no such provider (an empty answer when unset).
struct OperationRule {
  // The provider type matched against a class's registered types and passed to classesIn:
  // "instance", "method" or "association".
  const char* miType;
  bool fanOut;                     // subclasses' providers serve it too
  std::optional<CMPIrc> without;   // answer when no provider serves the class
};

// Enumerations and association operations fan out over every matching registered class and never
// answer "without"; the others go only to the class's own provider.
OperationRule ruleFor(Operation op) {
  switch (op) {
    case Operation::EnumerateInstances:
    case Operation::EnumerateInstanceNames: return {"instance", true, std::nullopt};
    case Operation::GetInstance:
    case Operation::ModifyInstance:
    case Operation::DeleteInstance: return {"instance", false, CMPI_RC_ERR_NOT_FOUND};
    case Operation::CreateInstance:
    case Operation::ExecQuery: return {"instance", false, CMPI_RC_ERR_NOT_SUPPORTED};
    case Operation::InvokeMethod: return {"method", false, CMPI_RC_ERR_NOT_SUPPORTED};
    case Operation::Associators:
    case Operation::AssociatorNames:
    case Operation::References:
    case Operation::ReferenceNames: return {"association", true, std::nullopt};
  }
  // Reached only for a value outside the enumerators listed.
  return {"instance", false, CMPI_RC_ERR_NOT_SUPPORTED};
}

// The association class an association request is restricted to: -ac for associators,
// the result class for references (which names association classes there).
const std::optional<std::string>& associationFilter(const Request& r) {
  // The reference points into r, so it is valid only as long as r is.
  const bool refs = r.op == Operation::References || r.op == Operation::ReferenceNames;
  return refs ? r.resultClass : r.assocClass;
}

// An empty string counts as no filter at all.
bool given(const std::optional<std::string>& s) { return s && !s->empty(); }

// Bound on cached fan-outs; on reaching it the whole cache is cleared, not just one entry.
constexpr size_t kMaxFanouts = 4096;

}  // namespace

Dispatch::Dispatch(const ModuleLoader& module, const Registration* registration,
                   const ClassRepository* repository)
    : module_(module), registration_(registration), repository_(repository) {}

// The namespace is checked before the class; the repository's declaredIn is used when there is
// one, else whether registration serves the class; nullopt means both checks passed.
std::optional<Outcome> Dispatch::checkClass(const Request& r) const {
  const std::string& ns = r.path.nameSpace;
  const std::string& cls = r.path.className;
  const bool nsKnown = registration_->knowsNamespace(ns);
  if (!nsKnown) return Outcome::failure(CMPI_RC_ERR_INVALID_NAMESPACE, "no namespace " + ns);
  const bool declared = repository_ ? repository_->declaredIn(cls, ns)
                                    : registration_->serves(cls, ns);
  if (!declared) return Outcome::failure(CMPI_RC_ERR_INVALID_CLASS, "no class " + cls + " in " + ns);
  return std::nullopt;
}

std::vector<ProviderCall> Dispatch::registered(const std::string& nameSpace,
                                               const std::string& type,
                                               const std::optional<std::string>& filter) const {
  // The cache is looked up under the lock but filled outside it, so two threads can compute the
  // same key; emplace keeps whichever arrived first.
  Fanout key{nameSpace, type, filter};
  {
    std::lock_guard<std::mutex> lock(fanoutMu_);
    if (auto it = fanouts_.find(key); it != fanouts_.end()) return it->second;
  }
  std::vector<std::string> classes;
  for (auto& cls : registration_->classesIn(nameSpace, type)) {
    // With a repository a subclass of the filter matches too; without one only the same name does.
    const bool match = !given(filter) ||
                       (repository_ ? repository_->isA(cls, *filter) : sameName(cls, *filter));
    if (match) classes.push_back(std::move(cls));
  }
  // Association providers are called once each even when they serve several matching classes.
  std::vector<ProviderCall> out = callsOf(std::move(classes), type == "association");
  std::lock_guard<std::mutex> lock(fanoutMu_);
  if (fanouts_.size() >= kMaxFanouts) fanouts_.clear();  // names a client made up stay bounded
  fanouts_.emplace(std::move(key), out);
  return out;
}

// A class with no registration entry uses its own name as the provider; the duplicate check scans
// the calls made so far, so it is quadratic in the class count.
std::vector<ProviderCall> Dispatch::callsOf(std::vector<std::string> classes,
                                            bool oncePerProvider) const {
  std::vector<ProviderCall> calls;
  calls.reserve(classes.size());
  for (auto& cls : classes) {
    const RegisteredClass* entry = registration_ ? registration_->find(cls) : nullptr;
    std::string provider = entry ? entry->provider : cls;
    const bool seen = oncePerProvider && std::any_of(calls.begin(), calls.end(), [&](const ProviderCall& c) {
      return c.provider == provider;
    });
    if (!seen) calls.push_back({std::move(cls), std::move(provider)});
  }
  return calls;
}

// With no registration the class itself, the association filter, or every association class in the
// module is called; with registration the class is checked first and then the rule decides.
std::variant<std::vector<ProviderCall>, Outcome> Dispatch::targets(const Request& r) const {
  const bool association = isAssociationOperation(r.op);
  if (registration_ == nullptr) {
    if (!association) return callsOf({r.path.className}, false);
    if (given(associationFilter(r))) return callsOf({*associationFilter(r)}, false);
    return callsOf(module_.classesWith(MiKind::Association), false);
  }
  if (auto failure = checkClass(r)) return std::move(*failure);
  const OperationRule rule = ruleFor(r.op);
  if (association) return registered(r.path.nameSpace, rule.miType, associationFilter(r));
  if (rule.fanOut) return registered(r.path.nameSpace, rule.miType, r.path.className);
  // entry is dereferenced only after serves() returned true, through the && short-circuit.
  const RegisteredClass* entry = registration_->find(r.path.className);
  const bool served = registration_->serves(r.path.className, r.path.nameSpace) &&
                      std::any_of(entry->types.begin(), entry->types.end(),
                                  [&](const std::string& t) { return t == rule.miType; });
  if (served) return callsOf({r.path.className}, false);
  // Every rule that does not fan out sets without in ruleFor, so the value is present here.
  return Outcome::failure(*rule.without, "no " + std::string(rule.miType) + " provider for " +
                                             r.path.className + " in " + r.path.nameSpace);
}

}  // namespace nrv::host
