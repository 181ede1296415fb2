// Process-wide simulated site.
#include "sim/SimSite.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "sim/SiteCodec.h"
#include "sim/SiteLoader.h"

#ifndef NRVSIM_DEFAULT_SITE
#define NRVSIM_DEFAULT_SITE "sim/sites/sample.json"
#endif

namespace nrvsim {

const char* default_site_path() { return NRVSIM_DEFAULT_SITE; }

SimSite& SimSite::instance() {
  // Destroyed when the libraries are unloaded (the module closes them), so
  // nothing is left behind; callers never use the site after that.
  static SimSite site;
  return site;
}

// attempted_ makes the first load the only automatic one, even when it failed; only reload() tries
// again. An empty NRV_SITE counts as unset.
void SimSite::ensure_loaded_locked() {
  if (attempted_) return;
  const char* env = std::getenv("NRV_SITE");
  load_locked(env && *env ? env : default_site_path(), true);
}

bool SimSite::load_locked(const std::string& path, bool stored) {
  attempted_ = true;
  path_ = path;
  std::string text;
  LoadResult r = load_site_file(path, &text);
  // Every load attempt, successful or not, drops the open handles, whose references point into the
  // old site, and resets the call counts.
  handles_.clear();
  {
    std::lock_guard<std::mutex> counting(calls_mu_);
    calls_.clear();
  }
  if (!r.ok) {
    ready_ = false;
    error_ = r.error;
    // A refused file leaves an empty site with no faults, so with() callers see no cards.
    site_ = Site{};
    faults_.replace({});
    std::fprintf(stderr, "nrvsim: site refused: %s\n", error_.c_str());
    return false;
  }
  ready_ = true;
  error_.clear();
  site_ = std::move(r.loaded.site);
  faults_.replace(std::move(r.loaded.faults));
  state_.bind(path, text);
  // Lock true is the exclusive lock that begin_change_locked takes before writing. If the lock
  // cannot be had, the file's site is used as read, with nothing taken or written.
  if (state_.lock(!stored)) {
    if (stored) take_kept_state_locked();
    else state_.write(site_);
    state_.unlock();
  }
  return true;
}

// Faults, call counts and handles stay: they belong to this process, not to
// the adapter.
void SimSite::take_kept_state_locked() {
  if (auto kept = state_.read()) site_ = std::move(*kept);
}

void SimSite::adopt_newer_state_locked() {
  // Does nothing unless a site is loaded, the kept state changed since this process last read it,
  // and the lock is obtained.
  if (!ready_ || !state_.changed() || !state_.lock(false)) return;
  take_kept_state_locked();
  state_.unlock();
}

bool SimSite::begin_change_locked() {
  // False means the change still runs but is not written, because end_change_locked is skipped.
  if (!ready_ || !state_.lock(true)) return false;
  // Inside the lock: apply this change to the latest state, not to what this
  // process read before another one wrote.
  if (state_.changed()) take_kept_state_locked();
  return true;
}

void SimSite::end_change_locked(bool keep) {
  if (keep) state_.write(site_);
  state_.unlock();
}

// Encodes the whole site on each call. contains() turns a path that names nothing into nullopt
// instead of a throw from at().
std::optional<std::string> SimSite::state_text(const std::string& json_pointer) {
  return with([&](Site& site) -> std::optional<std::string> {
    try {
      const nlohmann::json doc = encode_site(site);
      const nlohmann::json::json_pointer where(json_pointer);
      if (!doc.contains(where)) return std::nullopt;
      return json_text(doc.at(where));
    } catch (const nlohmann::json::exception&) {
      return std::nullopt;  // a malformed pointer
    }
  });
}

bool SimSite::ready() {
  std::lock_guard<std::recursive_mutex> lock(mu_);
  ensure_loaded_locked();
  return ready_;
}

std::string SimSite::error() {
  std::lock_guard<std::recursive_mutex> lock(mu_);
  ensure_loaded_locked();
  return error_;
}

std::string SimSite::path() {
  std::lock_guard<std::recursive_mutex> lock(mu_);
  ensure_loaded_locked();
  return path_;
}

bool SimSite::reload(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(mu_);
  return load_locked(path, false);
}

std::optional<uint32_t> SimSite::gate(std::string_view function, uint32_t unavailable,
                                      std::optional<Wwn> adapter, std::optional<uint32_t> lun) {
  {
    // Counting comes before the ready check, so calls are counted even when no site is loaded.
    // FaultPlan::operation folds prefixed names into one key; the key is copied into a std::string
    // only when first seen.
    std::lock_guard<std::mutex> counting(calls_mu_);
    const std::string_view op = FaultPlan::operation(function);
    auto it = calls_.find(op);
    if (it == calls_.end()) it = calls_.emplace(std::string(op), 0).first;
    ++it->second;
  }
  if (!ready()) return unavailable;
  // The plan has its own lock; the delay must not hold the site mutex, or a
  // slow call would stall every other thread of the process.
  return enact(faults_.on_call(CallSite{function, adapter, lun}));
}

uint64_t SimSite::calls(std::string_view function) {
  std::lock_guard<std::mutex> counting(calls_mu_);
  auto it = calls_.find(FaultPlan::operation(function));
  return it == calls_.end() ? 0 : it->second;
}

uint32_t SimSite::open_handle(FunctionRef ref) {
  std::lock_guard<std::recursive_mutex> lock(mu_);
  // After the counter wraps, 0 is skipped so no caller ever receives the invalid handle.
  uint32_t h = next_handle_++;
  if (h == 0) h = next_handle_++;  // 0 is the invalid handle
  handles_[h] = ref;
  return h;
}

std::optional<FunctionRef> SimSite::handle_target(uint32_t handle) {
  std::lock_guard<std::recursive_mutex> lock(mu_);
  auto it = handles_.find(handle);
  if (it == handles_.end()) return std::nullopt;
  return it->second;
}

void SimSite::close_handle(uint32_t handle) {
  std::lock_guard<std::recursive_mutex> lock(mu_);
  handles_.erase(handle);
}

std::optional<FunctionRef> find_function(const Site& site, const Wwn& id) {
  // Function identifiers are searched first, so they take precedence over any channel with the
  // same name.
  for (size_t c = 0; c < site.cards.size(); ++c) {
    const auto& fns = site.cards[c].functions;
    for (size_t f = 0; f < fns.size(); ++f)
      if (fns[f].id == id) return FunctionRef{c, f};
  }
  // A channel is a function of its port too: its name (MAC and two zero
  // bytes) addresses the port's first function.
  for (size_t c = 0; c < site.cards.size(); ++c) {
    const Card& card = site.cards[c];
    for (size_t f = 0; f < card.functions.size(); ++f) {
      const auto& channels = card.ports[card.functions[f].port].channels;
      if (std::any_of(channels.begin(), channels.end(), [&](const Channel& ch) { return wwn_from_mac(ch.mac) == id; }))
        return FunctionRef{c, f};
    }
  }
  return std::nullopt;
}

std::optional<FunctionRef> find_instance(const Site& site, uint32_t instance) {
  for (size_t c = 0; c < site.cards.size(); ++c) {
    const auto& fns = site.cards[c].functions;
    for (size_t f = 0; f < fns.size(); ++f)
      if (fns[f].instance == instance) return FunctionRef{c, f};
  }
  return std::nullopt;
}

}  // namespace nrvsim

extern "C" int nrvsim_reload(const char* path) {
  nrvsim::SimSite& site = nrvsim::SimSite::instance();
  // A null or empty path reloads the current site path; path() triggers the first load if none was
  // attempted yet.
  return site.reload(path && *path ? std::string(path) : site.path()) ? 1 : 0;
}

extern "C" unsigned long long nrvsim_call_count(const char* function) {
  return function ? nrvsim::SimSite::instance().calls(function) : 0;
}

extern "C" int nrvsim_state(const char* json_pointer, char* out, size_t size) {
  if (json_pointer == nullptr) return -1;
  const auto text = nrvsim::SimSite::instance().state_text(json_pointer);
  // The INT_MAX check keeps the returned length from overflowing the int.
  if (!text || text->size() > INT_MAX) return -1;
  if (out != nullptr && size > 0) {
    // Copies at most size - 1 bytes and NUL-terminates, but returns the full length. A 10-byte
    // text with size 4 yields 3 bytes plus NUL and returns 10, so a caller can first pass a null
    // out to learn the size.
    const size_t n = std::min(text->size(), size - 1);
    std::memcpy(out, text->data(), n);
    out[n] = '\0';
  }
  return static_cast<int>(text->size());
}
