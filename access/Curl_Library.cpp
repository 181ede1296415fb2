#include "access/Curl_Library.h"

#include <dlfcn.h>

#include <string>

#include "logging/Log.h"
#include "logging/NRV_SystemPaths.h"

namespace cimple {

namespace {

struct Candidate {
  const char* message;
  const char* path;
  bool system_file;  // a fixed path, relocated like every system file
};

// The fixed locations first, then the shared-object name through the dynamic
// loader's search (which finds the multi-arch directories of Debian and
// Ubuntu, /usr/lib/x86_64-linux-gnu), then the development link.
constexpr Candidate kCandidates[] = {
    {"Searching for /lib Curl on the machine", "/lib/libcurl.so.4", true},
    {"Searching for /usr/lib/ Curl on the machine", "/usr/lib/libcurl.so.4", true},
    {"Searching for /usr/lib64/ Curl on the machine", "/usr/lib64/libcurl.so.4", true},
    {"Checking with libcurl.so.4 through the dynamic loader", "libcurl.so.4", false},
    {"Checking with libcurl.so system location for libcurl", "libcurl.so", false},
};

template <class F>
bool resolve(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  if (function == nullptr) NRV_LOG(NRV_ERR, "unable to locate function %s in curl so", name);
  return function != nullptr;
}

const Curl_Api* open_library() {
  void* library = nullptr;
  for (const Candidate& candidate : kCandidates) {
    NRV_LOG(NRV_DBG, "%s", candidate.message);
    const std::string path = candidate.system_file ? system_path(candidate.path) : candidate.path;
    library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library != nullptr) break;
  }
  if (library == nullptr) {
    NRV_LOG(NRV_INFO, "libcurl is not present. only file type URIScheme will be supported");
    return nullptr;
  }
  static Curl_Api api{};
  int (*global_init)(long) = nullptr;
  if (!resolve(library, "curl_version", api.version) || !resolve(library, "curl_easy_init", api.easy_init) ||
      !resolve(library, "curl_easy_setopt", api.easy_setopt) ||
      !resolve(library, "curl_easy_perform", api.easy_perform) ||
      !resolve(library, "curl_easy_cleanup", api.easy_cleanup) ||
      !resolve(library, "curl_easy_strerror", api.easy_strerror) ||
      !resolve(library, "curl_global_init", global_init)) {
    dlclose(library);
    return nullptr;
  }
  NRV_LOG(NRV_DBG, "Curl version = %s", api.version());
  // Once per process, never cleaned up: the library stays loaded and other
  // threads may be inside it.
  if (global_init(curl::kGlobalAll) != curl::kOk) {
    NRV_LOG(NRV_ERR, "unable to initalize curl");
    return nullptr;
  }
  return &api;
}

}  // namespace

const Curl_Api* curl_library() {
  static const Curl_Api* const api = open_library();
  return api;
}

bool transfer_library_present() { return curl_library() != nullptr; }

}  // namespace cimple
