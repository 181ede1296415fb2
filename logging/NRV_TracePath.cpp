/*
 * Splits the client's text at its last slash and rebuilds the path under the relocated log
 * directory.
 */
#include "logging/NRV_TracePath.h"

#include "logging/NRV_SystemPaths.h"

namespace cimple {

std::optional<std::string> client_trace_path(const std::string& text) {
  const size_t slash = text.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string directory = text.substr(0, slash);
  const std::string name = text.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  const std::string relocated = system_path(kNrvLogDirectory);
  // Either spelling is accepted; for example, "/opt/kelvar/platform/log/t.txt" becomes the
  // relocated directory plus "/t.txt".
  if (directory != kNrvLogDirectory && directory != relocated) return std::nullopt;
  return relocated + "/" + name;
}

}  // namespace cimple
