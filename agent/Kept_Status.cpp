/*
 * Keeps one status per pair of kind and device ID for the life of the process, in a map made on
 * first use and guarded by its own mutex, so that the kinds of one port never overwrite each
 * other.
 */
#include "agent/Kept_Status.h"

#include <map>
#include <utility>

#include "framework/Mutex.h"

namespace cimple {

namespace {

struct Statuses {
  Plain_Mutex mutex;
  std::map<std::pair<Kept_Status, std::string>, uint32_t> by_port NRV_GUARDED_BY(mutex);
};

Statuses& statuses() {
  static Statuses s;
  return s;
}

}  // namespace

void remember_port_status(Kept_Status kind, const std::string& device_id, std::optional<uint32_t> status) {
  Statuses& s = statuses();
  Unique_Lock lock(s.mutex);
  if (status) s.by_port[{kind, device_id}] = *status;
  else s.by_port.erase({kind, device_id});
}

std::optional<uint32_t> remembered_port_status(Kept_Status kind, const std::string& device_id) {
  Statuses& s = statuses();
  Unique_Lock lock(s.mutex);
  const auto it = s.by_port.find({kind, device_id});
  // Absent means nothing was stored for this pair or it was cleared.
  if (it == s.by_port.end()) return std::nullopt;
  return it->second;
}

}  // namespace cimple
