/*
 * Keeps one status per device ID for the life of the process, in a map made on first use and
 * guarded by its own mutex.
 */
#include "agent/Firmware_Download_Status.h"

#include <map>

#include "framework/Mutex.h"

namespace cimple {

namespace {

struct Statuses {
  Plain_Mutex mutex;
  std::map<std::string, uint32_t> by_port NRV_GUARDED_BY(mutex);
};

Statuses& statuses() {
  static Statuses s;
  return s;
}

}  // namespace

void remember_download_status(const std::string& device_id, std::optional<uint32_t> status) {
  Statuses& s = statuses();
  Unique_Lock lock(s.mutex);
  // Writing overwrites any earlier status; erasing an ID that was never stored does nothing.
  if (status) s.by_port[device_id] = *status;
  else s.by_port.erase(device_id);
}

std::optional<uint32_t> remembered_download_status(const std::string& device_id) {
  Statuses& s = statuses();
  Unique_Lock lock(s.mutex);
  const auto it = s.by_port.find(device_id);
  if (it == s.by_port.end()) return std::nullopt;
  return it->second;
}

}  // namespace cimple
