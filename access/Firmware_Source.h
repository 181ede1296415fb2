// Where a firmware image comes from before the management library flashes
// it: a local path or a "file:" URI, a URI the transfer library fetches, or
// the bytes of a request.  Every source ends as a Private_File, a private
// copy the library reads and that goes away with the result, so the library
// never reads a file a client can change, swap for a FIFO or a device, or
// make grow while it is being flashed; a client's name never becomes a path.
//
// Contract: the caller holds no agent lock (a download takes as long as the
// network); every transfer is bounded by the limits (connect and low-speed
// time-outs, a total time-out, a maximum size); TLS certificates are checked;
// only http, https, ftp, tftp and file are fetched, and redirects only to the
// first four.  Safe to call from several threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "access/Private_File.h"

namespace cimple {

struct Firmware_Limits {
  long connect_seconds = 30;
  long low_speed_seconds = 60;  // slower than kLowSpeedBytes a second for this long ends a transfer
  long total_seconds = 1800;
  uint64_t max_bytes = 64u << 20;
  static constexpr long kLowSpeedBytes = 1024;
  // The defaults, with NRV_DOWNLOAD_TIMEOUT (seconds: the connect and the
  // low-speed time-outs) and NRV_FIRMWARE_MAX_BYTES applied when they hold a
  // positive number.
  static Firmware_Limits configured();
};

enum class Firmware_Fault {
  kNone,
  kMissing,        // the local file does not exist
  kUnreadable,     // it cannot be examined or read, or is no regular file
  kTooLarge,       // more than max_bytes
  kNoPrivateFile,  // the private copy cannot be made
  kTransferFailed, // the transfer library is absent or the transfer failed
};

struct Firmware_File {
  Firmware_Fault fault = Firmware_Fault::kNone;
  int transfer_code = 0;                 // the transfer library's code, for kTransferFailed
  std::unique_ptr<Private_File> file;    // set exactly when fault is kNone
};

// The file a URI names: "file:///p" and "file://localhost/p" name the local
// path /p, a text without "://" the path it is; anything else is fetched.
Firmware_File firmware_from_uri(const std::string& uri, const Firmware_Limits& limits);
Firmware_File firmware_from_bytes(const uint8_t* data, size_t size, const Firmware_Limits& limits);

}  // namespace cimple
