// ProviderTable: factory calls, the MI cache and terminating cleanup.
#include "host/ProviderTable.h"

#include <strings.h>

#include <algorithm>
#include <optional>

#include "host/EncObjects.h"

namespace nrv::host {

namespace {

// Calls a factory through the signature of its kind.
template <typename MI>
void* createAs(void* symbol, const CMPIBroker* mb, const CMPIContext* ctx, CMPIStatus* st) {
  using Factory = MI* (*)(const CMPIBroker*, const CMPIContext*, CMPIStatus*);
  // The symbol is called through the factory signature of MI. The caller must pass the kind that
  // the symbol was actually exported for.
  return reinterpret_cast<Factory>(symbol)(mb, ctx, st);
}

void* callFactory(MiKind kind, void* symbol, const CMPIBroker* mb, const CMPIContext* ctx,
                  CMPIStatus* st) {
  // Returns the MI as void* so that callers store every kind alike.
  switch (kind) {
    case MiKind::Instance: return createAs<CMPIInstanceMI>(symbol, mb, ctx, st);
    case MiKind::Method: return createAs<CMPIMethodMI>(symbol, mb, ctx, st);
    case MiKind::Association: return createAs<CMPIAssociationMI>(symbol, mb, ctx, st);
    case MiKind::Indication: return createAs<CMPIIndicationMI>(symbol, mb, ctx, st);
  }
  // Reached only for a value outside the listed kinds.
  return nullptr;
}

// Calls the MI's cleanup through its own table type; nullopt when the table has none.
template <typename MI>
std::optional<CMPIrc> cleanupAs(void* mi, const CMPIContext* ctx) {
  // Each kind has its own function-table type, so the cleanup slot is reached through the matching
  // struct.
  auto* typed = static_cast<MI*>(mi);
  if (typed->ft->cleanup == nullptr) return std::nullopt;
  // The third argument asks for terminating cleanup. Only the rc is kept; any message is dropped.
  return typed->ft->cleanup(typed, ctx, 1).rc;
}

std::optional<CMPIrc> callCleanup(const LoadedMi& m, const CMPIContext* ctx) {
  switch (m.kind) {
    case MiKind::Instance: return cleanupAs<CMPIInstanceMI>(m.mi, ctx);
    case MiKind::Method: return cleanupAs<CMPIMethodMI>(m.mi, ctx);
    case MiKind::Association: return cleanupAs<CMPIAssociationMI>(m.mi, ctx);
    case MiKind::Indication: return cleanupAs<CMPIIndicationMI>(m.mi, ctx);
  }
  return std::nullopt;
}

// All MI structs are { hdl, ft }: a null table means an unusable MI.
bool hasTable(void* mi) { return static_cast<CMPIInstanceMI*>(mi)->ft != nullptr; }

}  // namespace

ProviderTable::ProviderTable(const ModuleLoader& module, const CMPIBroker* broker)
    : module_(module), broker_(broker) {}

std::variant<void*, Outcome> ProviderTable::mi(const std::string& className, MiKind kind,
                                               const NamedData& context) {
  auto factory = module_.factoryFor(className, kind);
  if (!factory) {
    // A class served under another kind answers NOT_SUPPORTED, and an unknown class answers
    // INVALID_CLASS. Indication is not among the kinds checked here.
    const bool anyKind = module_.factoryFor(className, MiKind::Instance) ||
                         module_.factoryFor(className, MiKind::Method) ||
                         module_.factoryFor(className, MiKind::Association);
    return Outcome::failure(anyKind ? CMPI_RC_ERR_NOT_SUPPORTED : CMPI_RC_ERR_INVALID_CLASS,
                            std::string("no ") + miKindSuffix(kind) + " provider for class " +
                                className);
  }
  // Must be called with mu_ held. An MI is matched by both factory name and kind.
  auto cached = [&]() -> void* {
    for (const auto& m : mis_) {
      if (m.factory == *factory && m.kind == kind) return m.mi;
    }
    return nullptr;
  };
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (void* mi = cached()) return mi;
  }
  void* fn = module_.symbol(*factory);
  if (fn == nullptr) return Outcome::failure(CMPI_RC_ERR_FAILED, "cannot resolve " + *factory);
  // The factory runs without the table's lock: it takes the module's own
  // locks and may up-call, and a thread in an up-call must not wait for it.
  ArenaScope scope;
  // The context is built from the caller's named data for this one factory call.
  CMPIContext* ctx = makeContext(broker_, context);
  CMPIStatus st{CMPI_RC_OK, nullptr};
  void* made = callFactory(kind, fn, broker_, ctx, &st);
  // An MI with a null function table is refused as well as a null MI.
  if (made == nullptr || !hasTable(made)) {
    std::string message = *factory + " returned no MI";
    if (auto text = stringOf(st.msg); text && !text->empty()) message += ": " + *text;
    // A factory that returns no MI while reporting OK is reported as FAILED.
    return Outcome::failure(st.rc == CMPI_RC_OK ? CMPI_RC_ERR_FAILED : st.rc, message);
  }
  // The provider name is the factory name with the trailing "_Create_<kind suffix>" removed.
  const std::string tail = std::string("_Create_") + miKindSuffix(kind);
  std::lock_guard<std::mutex> lock(mu_);
  // Two threads may have made one each: both are kept (and cleaned up), the
  // first serves.
  void* first = cached();
  mis_.push_back(LoadedMi{*factory, factory->substr(0, factory->size() - tail.size()), kind, made});
  // Every caller gets the first MI stored, so all requests share one.
  return first != nullptr ? first : made;
}

std::vector<LoadedMi> ProviderTable::loaded() const {
  std::lock_guard<std::mutex> lock(mu_);
  return mis_;
}

std::vector<CleanupRecord> ProviderTable::cleanupAll(const NamedData& context,
                                                     bool oncePerMiType) {
  std::vector<LoadedMi> mis;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Swapping empties the table under the lock, so the cleanups run unlocked and the MIs are
    // forgotten whatever their cleanup returns.
    mis.swap(mis_);
  }
  std::vector<const LoadedMi*> order;
  if (oncePerMiType) {
    for (MiKind kind : {MiKind::Instance, MiKind::Association, MiKind::Method, MiKind::Indication}) {
      auto first = std::find_if(mis.begin(), mis.end(), [&](const LoadedMi& m) { return m.kind == kind; });
      if (first != mis.end()) order.push_back(&*first);
    }
  } else {
    // Newest first: the reverse of load order.
    for (auto it = mis.rbegin(); it != mis.rend(); ++it) order.push_back(&*it);
  }
  std::vector<CleanupRecord> records;
  for (const LoadedMi* m : order) {
    ArenaScope scope;
    CMPIContext* ctx = makeContext(broker_, context);
    // An MI with no cleanup function is recorded as NOT_SUPPORTED.
    records.push_back({m->factory, callCleanup(*m, ctx).value_or(CMPI_RC_ERR_NOT_SUPPORTED)});
  }
  return records;
}

}  // namespace nrv::host
