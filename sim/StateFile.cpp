// State file beside the system root: binding, locking, atomic replacement.
#include "sim/StateFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "sim/SiteCodec.h"

namespace nrvsim {
namespace {

// Another process holds the lock only while it reads or writes the file.
constexpr auto kLockWait = std::chrono::seconds(10);
// A state larger than this is not one this simulator wrote.
constexpr off_t kMostStateBytes = off_t{1} << 30;

// Every failure in this file is only written to stderr in this form; no function here throws, and
// each returns false or nullopt instead.
void report(const std::string& what, const std::string& why) {
  std::fprintf(stderr, "nrvsim: site state %s: %s\n", what.c_str(), why.c_str());
}

std::string errno_text() { return std::strerror(errno); }

// FNV-1a: names a site file's text; not a defence against anyone.
std::string text_hash(const std::string& text) {
  // 64-bit FNV-1a offset basis and prime; the result is printed as 16 zero-padded lowercase hex
  // digits, and out[17] leaves room for the terminator.
  uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

bool make_dir(const std::string& path) {
  // EEXIST counts as success, so a directory left by an earlier run or by another process is
  // reused; the 0700 mode only applies to directories created here.
  if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
  report(path, "cannot create the directory: " + errno_text());
  return false;
}

// Repeats read(2) or write(2) until all `size` bytes are through.
template <class Byte, class Transfer>
bool whole(Byte* data, size_t size, Transfer transfer) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = transfer(data + done, size - done);
    // An interrupted call is retried. A zero return, such as end of file when the file shrank
    // after fstat, counts as failure so the loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool read_all(int fd, off_t size, std::string& text) {
  // The buffer is sized from fstat before reading, so a short file makes whole() fail rather than
  // return a truncated text.
  text.resize(static_cast<size_t>(size));
  return whole(text.data(), text.size(), [fd](char* p, size_t n) { return ::read(fd, p, n); });
}

bool write_all(int fd, const std::string& text) {
  return whole(text.data(), text.size(), [fd](const char* p, size_t n) { return ::write(fd, p, n); });
}

}  // namespace

StateFile::~StateFile() { close_lock(); }

void StateFile::close_lock() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

void StateFile::bind(const std::string& site_path, const std::string& site_text) {
  close_lock();
  dir_.clear();
  state_path_.clear();
  seen_ = Stamp{};
  site_path_ = site_path;
  // The hash ties a saved state to this exact site text, so after any edit to the site file,
  // read() ignores the old state.
  site_hash_ = text_hash(site_text);
  // secure_getenv: a process with raised privileges never takes its files'
  // places from its caller's environment.
  const char* root = ::secure_getenv("NRV_SYSROOT");
  // An unset or relative root leaves the object without a state path, and every later call returns
  // early.
  if (root == nullptr || root[0] != '/') return;
  const std::string dir = std::string(root) + "/var/lib/nrvsim";
  for (const char* part : {"/var", "/var/lib", "/var/lib/nrvsim"})
    if (!make_dir(std::string(root) + part)) return;
  const std::string lock_path = dir + "/site-state.lock";
  // The lock lives in its own file because write() replaces the state file by rename, and a lock
  // held on the old inode would not cover the new one.
  lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock_fd_ < 0) {
    report(lock_path, "cannot open the lock file: " + errno_text());
    return;
  }
  // dir_ and state_path_ are set only after the lock file opened, so a failed bind leaves both
  // empty.
  dir_ = dir;
  state_path_ = dir + "/site-state.json";
}

bool StateFile::lock(bool exclusive) {
  if (!enabled()) return false;
  // The lock is polled without blocking every 1 ms until the 10 s deadline, rather than waiting
  // forever on a stuck holder.
  const auto give_up = std::chrono::steady_clock::now() + kLockWait;
  while (::flock(lock_fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= give_up) {
      report(state_path_, "lock not granted: " + errno_text());
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void StateFile::unlock() {
  if (enabled()) ::flock(lock_fd_, LOCK_UN);
}

StateFile::Stamp StateFile::stamp_of(const struct stat& st) {
  return Stamp{true, st.st_dev, st.st_ino, st.st_size,
               static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool StateFile::changed() const {
  if (!enabled()) return false;
  struct stat st {};
  // The comparison covers device, inode, size and nanosecond mtime. A rename by another writer
  // gives a new inode, and a file missing both times compares equal.
  const Stamp now = ::lstat(state_path_.c_str(), &st) == 0 ? stamp_of(st) : Stamp{};
  return !(now == seen_);
}

std::optional<Site> StateFile::read() {
  if (!enabled()) return std::nullopt;
  const int fd = ::open(state_path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Clearing the stamp makes changed() report true once the file appears.
    seen_ = Stamp{};
    return std::nullopt;
  }
  struct stat st {};
  const bool opened = ::fstat(fd, &st) == 0;
  // The stamp comes from the open descriptor, so it describes the very file whose bytes are read.
  seen_ = opened ? stamp_of(st) : Stamp{};
  std::string text;
  const bool ok = opened && S_ISREG(st.st_mode) && st.st_size <= kMostStateBytes && read_all(fd, st.st_size, text);
  ::close(fd);
  if (!ok) {
    report(state_path_, "not readable; the site file's state is used");
    return std::nullopt;
  }
  // Parsing runs with exceptions off. Text that fails to parse gives a discarded value, which is
  // dropped without a report, like another site's state.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object() || doc.value("site", "") != site_path_ || doc.value("site_hash", "") != site_hash_)
    return std::nullopt;  // another site's state: this one starts from its file
  try {
    // A missing "model" key or a decode failure arrives as a json exception.
    return decode_site(doc.at("model"));
  } catch (const nlohmann::json::exception& e) {
    report(state_path_, std::string("damaged (") + e.what() + "); the site file's state is used");
    return std::nullopt;
  }
}

bool StateFile::write(const Site& site) {
  if (!enabled()) return false;
  const std::string text =
      json_text({{"site", site_path_}, {"site_hash", site_hash_}, {"model", encode_site(site)}});
  std::string temp = dir_ + "/site-state.json.XXXXXX";
  // mkostemp creates the file 0600 with O_EXCL: never someone else's file.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    report(dir_, "cannot create a temporary file: " + errno_text());
    return false;
  }
  struct stat st {};
  // fstat runs on the new file before the rename, and the rename keeps its inode. That lets seen_
  // match it, so this process does not take its own write for an outside change.
  const bool written = write_all(fd, text) && ::fstat(fd, &st) == 0;
  ::close(fd);
  if (!written || ::rename(temp.c_str(), state_path_.c_str()) != 0) {
    report(state_path_, "not replaced: " + errno_text());
    ::unlink(temp.c_str());
    return false;
  }
  seen_ = stamp_of(st);
  return true;
}

}  // namespace nrvsim
