// A file only this process can reach: created with a name of its own making
// (never a client's) in the module's private directory, and removed when the
// object goes.  Firmware that arrives by URI or byte stream is written to one
// before the management library reads it; the library gets its path.
//
// The directory is "$NRV_SYSROOT/var/lib/norvane_tavo_provider/firmware"
// (system_path): created 0700 when missing, and used only when it is a real
// directory (not a link) owned by the effective user with no access for
// group or others.  Files are created O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600.
//
// Contract: create() returns null (after logging why) when the directory or
// the file cannot be had.  The object owns the descriptor and the name; the
// destructor closes and unlinks.  Not shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace cimple {

class Private_File {
 public:
  static std::unique_ptr<Private_File> create();
  ~Private_File();
  Private_File(const Private_File&) = delete;
  Private_File& operator=(const Private_File&) = delete;

  // Appends `size` bytes; false when the write fails or the file would grow
  // past `limit` bytes (nothing of that write is kept past the limit).
  bool append(const void* data, size_t size, uint64_t limit);
  uint64_t size() const { return size_; }
  const std::string& path() const { return path_; }

  // The private directory as this process names it.
  static std::string directory();

 private:
  Private_File(int directory, int fd, std::string name, std::string path);
  int directory_;
  int fd_;
  std::string name_, path_;
  uint64_t size_ = 0;
};

}  // namespace cimple
