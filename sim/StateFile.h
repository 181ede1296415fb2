// The site as the management calls left it, kept in a file beside the
// process's system root ($NRV_SYSROOT/var/lib/nrvsim/site-state.json), so the
// next process over the same root (the next nrv-cim, a restarted CIMOM
// provider) reads what the last one changed, as a real adapter keeps its
// settings.  Without $NRV_SYSROOT nothing is kept: the simulator never writes
// under the real /var.
//
// The file names the site file it grew from (path and a hash of its text) and
// is used only by a process whose site file matches both, so a test that
// rewrites its site starts from the new text.  Writers replace it atomically
// (a private temporary file renamed over it) under an exclusive flock of a
// lock file beside it; readers hold the lock shared.  Not thread-safe: the
// owner (SimSite) serializes its calls.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "sim/SiteModel.h"

namespace nrvsim {

class StateFile {
 public:
  StateFile() = default;
  ~StateFile();
  StateFile(const StateFile&) = delete;
  StateFile& operator=(const StateFile&) = delete;

  // Binds to the state of `site_text` read from `site_path` under the system
  // root named by $NRV_SYSROOT (read now; ignored unless absolute, and in a
  // process with raised privileges).  Creates the state directory (0700) as
  // needed; on failure says so on stderr and keeps nothing.
  void bind(const std::string& site_path, const std::string& site_text);
  bool enabled() const { return lock_fd_ >= 0; }
  const std::string& path() const { return state_path_; }

  // The lock file's flock, shared while reading and exclusive while
  // changing.  The wait is bounded: false (reported on stderr) when the lock
  // could not be had in time, and then the caller must neither read nor
  // write.  unlock() releases either kind.
  bool lock(bool exclusive);
  void unlock();

  // One lstat: true when the file is not the one this process last read or
  // wrote (another process replaced it).
  bool changed() const;

  // The stored site when the file belongs to the bound site file; nullopt
  // when absent, foreign or unreadable (a damaged file is reported on stderr
  // and left for the next write to replace).  Call under lock().
  std::optional<Site> read();

  // Replaces the file with `site`; false (reported on stderr) when it could
  // not be written.  Call under lock(true).
  bool write(const Site& site);

 private:
  struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtime_ns = 0;
    bool operator==(const Stamp&) const = default;
  };
  static Stamp stamp_of(const struct stat& st);
  void close_lock();

  int lock_fd_ = -1;
  std::string dir_, state_path_, site_path_, site_hash_;
  Stamp seen_;
};

}  // namespace nrvsim
