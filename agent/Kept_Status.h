// The statuses a port operation leaves on a port (40000 + the library's
// status), kept for the life of the process so that every rebuild of the
// catalogue shows them again on the port's new instance: a firmware
// download's FWDownloadStatus (none after a successful download), a failed
// core dump's CoreDumpStatus.
//
// Contract: safe from any thread (own lock, taken alone, never while waiting).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cimple {

enum class Kept_Status { kFirmwareDownload, kCoreDump };

// Records the `kind` status of the port `device_id` names; nullopt clears it.
void remember_port_status(Kept_Status kind, const std::string& device_id, std::optional<uint32_t> status);
std::optional<uint32_t> remembered_port_status(Kept_Status kind, const std::string& device_id);

// Sets `property` of a port's new instance to its remembered `kind` status,
// when there is one.
template <class Property>
void show_remembered_status(Property& property, Kept_Status kind, const std::string& device_id) {
  if (const auto status = remembered_port_status(kind, device_id)) property.set(*status);
}

}  // namespace cimple
