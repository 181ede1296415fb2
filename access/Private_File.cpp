/*
 * Creates uniquely named firmware files in a private directory and removes them when done.
 * create() first makes any missing directories, then opens the directory without following a link.
 * It accepts the directory only if it is owned by the effective user with no group or other
 * permission bits, and then tries up to 16 fresh names with O_EXCL. The directory descriptor stays
 * with the object for its lifetime, so the destructor unlinks the name relative to the same
 * directory. append keeps size_ as the byte count checked against each caller's limit.
 */
#include "access/Private_File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "logging/Log.h"
#include "logging/NRV_SystemPaths.h"

namespace cimple {

namespace {

constexpr const char* kDirectory = "/var/lib/norvane_tavo_provider/firmware";
constexpr int kTries = 16;

// Makes every missing directory of `path` (mode 0700; existing ones are left).
void make_directories(const std::string& path) {
  // Starts at the first slash after position 0, so "/a/b" makes "/a" and then "/a/b", since substr
  // to npos is the whole path.
  for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    // EEXIST is expected for existing parts. Any other failure stops the walk, and
    // open_directory's open then reports the problem.
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    if (slash == std::string::npos) return;
  }
}

// The private directory, opened without following a link; -1 when it is not
// a directory of this user closed to everyone else.
int open_directory(const std::string& path) {
  make_directories(path);
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    NRV_LOG(NRV_ERR, "Cannot open the firmware directory %s: %s", path.c_str(), std::strerror(errno));
    return -1;
  }
  struct stat sb {};
  // The directory is accepted only if it is a directory owned by the effective user and no
  // permission bit in 077 is set.
  if (fstat(fd, &sb) != 0 || !S_ISDIR(sb.st_mode) || sb.st_uid != geteuid() || (sb.st_mode & 077) != 0) {
    NRV_LOG(NRV_ERR, "The firmware directory %s is not private; refusing to use it", path.c_str());
    close(fd);
    return -1;
  }
  return fd;
}

std::string fresh_name() {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937_64 random{std::random_device{}()};
  // The pid separates processes and the counter separates calls within one process; the random
  // part varies names across runs.
  return "fw-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(random() % 1000000007);
}

}  // namespace

std::string Private_File::directory() { return system_path(kDirectory); }

std::unique_ptr<Private_File> Private_File::create() {
  const std::string dir = directory();
  const int dir_fd = open_directory(dir);
  if (dir_fd < 0) return nullptr;
  // Only EEXIST leads to another name; any other open error ends the attempts, and errno is logged
  // below.
  for (int attempt = 0; attempt < kTries; ++attempt) {
    std::string name = fresh_name();
    const int fd = openat(dir_fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // dir_fd passes to the object, which closes it in its destructor.
    if (fd >= 0) return std::unique_ptr<Private_File>(new Private_File(dir_fd, fd, name, dir + "/" + name));
    if (errno != EEXIST) break;
  }
  NRV_LOG(NRV_ERR, "Cannot create a firmware file in %s: %s", dir.c_str(), std::strerror(errno));
  close(dir_fd);
  return nullptr;
}

Private_File::Private_File(int directory, int fd, std::string name, std::string path)
    : directory_(directory), fd_(fd), name_(std::move(name)), path_(std::move(path)) {}

Private_File::~Private_File() {
  // The file descriptor is closed before unlinking; the unlink is done by name relative to the
  // held directory descriptor, which is closed last.
  close(fd_);
  if (unlinkat(directory_, name_.c_str(), 0) != 0)
    NRV_LOG(NRV_ERR, "nrvcimDownloadFW: Can't stat file %s", path_.c_str());
  else
    NRV_LOG(NRV_DBG, "nrvcimDownloadFW: FW file %s removed successfully", path_.c_str());
  close(directory_);
}

bool Private_File::append(const void* data, size_t size, uint64_t limit) {
  // The check is written so that nothing can wrap. For example, with limit 100, size_ 90 and size
  // 20, 90 > 100 - 20 fails and nothing is written.
  if (size > limit || size_ > limit - size) return false;
  const auto* bytes = static_cast<const char*>(data);
  for (size_t done = 0; done < size;) {
    const ssize_t n = write(fd_, bytes + done, size - done);
    // EINTR is retried, while a write of zero bytes counts as failure so the loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  // size_ grows only after every byte of this call has been written.
  size_ += size;
  return true;
}

}  // namespace cimple
