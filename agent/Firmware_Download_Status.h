// The FWDownloadStatus a firmware download left on a port (40000 + the
// library's status after a failed download or one that needs a reboot; none
// after a successful one), kept for the life of the process so that every
// rebuild of the catalogue shows it again on the port's new instance.
//
// Contract: safe from any thread (own lock, taken alone, never while waiting).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cimple {

// Records the status of the port `device_id` names; nullopt clears it.
void remember_download_status(const std::string& device_id, std::optional<uint32_t> status);
std::optional<uint32_t> remembered_download_status(const std::string& device_id);

}  // namespace cimple
