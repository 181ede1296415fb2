/*
 * Builds the paths of stub library directories and joins them, colon-separated and in the order
 * given, into an LD_LIBRARY_PATH assignment.
 */
#include "TestSupport.h"

namespace nrv_test {

std::string stubDir(const char* name) { return std::string(NRV_ACCESS_STUB_DIR) + "/" + name; }

std::string stub_library_path(std::initializer_list<const char*> dirs) {
  std::string path;
  for (const char* dir : dirs) path += (path.empty() ? "" : ":") + stubDir(dir);
  return "LD_LIBRARY_PATH=" + path;
}

}  // namespace nrv_test
