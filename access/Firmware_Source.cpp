/*
 * Turns a firmware source (a local path, a file URI, a remote URI or a caller's byte buffer) into
 * a Private_File copy kept within Firmware_Limits, or into a Firmware_Fault. firmware_from_uri
 * sorts the URI with local_path. A local name goes to copy_local, which copies only a regular
 * file. Any other URI goes to download, which configures a transfer handle through set_options and
 * has write_to_sink append each received block to the private file. A Sink carries that file, the
 * size limit and the reason a transfer was cut. firmware_from_bytes copies a buffer under the same
 * size limit, and configured() builds limits from defaults and two environment variables.
 */
#include "access/Firmware_Source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "access/Curl_Library.h"
#include "logging/Log.h"

namespace cimple {

namespace {

// A failed result never carries a file, which keeps the rule that file is set exactly when fault
// is kNone. The code stays 0 for faults that do not come from the transfer library.
Firmware_File failed(Firmware_Fault fault, int code = 0) { return {fault, code, nullptr}; }

// Only a whole decimal number above zero counts: "30s", "0", "-5" and an unset or empty variable
// all give nullopt, so the default stays. strtoll clamps an overlong number to its maximum, which
// is positive and therefore kept.
std::optional<long long> positive_variable(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (*end != '\0' || value <= 0) return std::nullopt;
  return value;
}

// rfind starting at position 0 can only match there, so this tests the prefix without scanning the
// rest of the text.
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The local path a URI names, or nullopt for a URI to fetch.  A text
// without a scheme is a path (relative ones from the working directory):
// never a name the transfer library would guess a host from.
std::optional<std::string> local_path(const std::string& uri) {
  if (starts_with(uri, "file:///")) return uri.substr(7);
  if (starts_with(uri, "file://localhost/")) return uri.substr(16);
  if (uri.find("://") == std::string::npos) return uri;
  return std::nullopt;
}

// A private copy of the regular file at `path`.  A FIFO, a device or a
// directory is refused from its status, before it is opened; the descriptor
// is checked again, so a file swapped in between is refused too.
Firmware_File copy_local(const std::string& path, const Firmware_Limits& limits) {
  struct stat sb {};
  // A missing file is told apart from one that exists but cannot be examined.
  if (stat(path.c_str(), &sb) != 0) return failed(errno == ENOENT ? Firmware_Fault::kMissing : Firmware_Fault::kUnreadable);
  NRV_LOG(NRV_DBG, "File found in local file system.");
  if (!S_ISREG(sb.st_mode)) return failed(Firmware_Fault::kUnreadable);
  // O_NONBLOCK keeps open from waiting if a FIFO was put in place after the stat. O_NOCTTY stops a
  // terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of child
  // processes.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return failed(Firmware_Fault::kUnreadable);
  Firmware_File result;
  // The checks run in order and the first failing one sets the fault. A fault set here also keeps
  // the read loop below from running at all.
  if (fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) result.fault = Firmware_Fault::kUnreadable;
  else if (static_cast<uint64_t>(sb.st_size) > limits.max_bytes) result.fault = Firmware_Fault::kTooLarge;
  else if (!(result.file = Private_File::create())) result.fault = Firmware_Fault::kNoPrivateFile;
  char buffer[65536];
  // The size checked above is only a hint. A file that grows while it is read is still stopped,
  // because append is given max_bytes and its false answer is taken as kTooLarge.
  while (result.fault == Firmware_Fault::kNone) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    // A read interrupted by a signal is retried and not taken as a fault.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result.fault = Firmware_Fault::kUnreadable;
    else if (!result.file->append(buffer, static_cast<size_t>(n), limits.max_bytes)) result.fault = Firmware_Fault::kTooLarge;
  }
  close(fd);
  // A partly written copy is dropped, so a faulted result carries no file.
  if (result.fault != Firmware_Fault::kNone) result.file.reset();
  return result;
}

// Holds what write_to_sink needs across calls, reached through the context pointer the transfer
// library passes back. The two flags let download tell a size stop from a write failure once the
// transfer returns.
struct Sink {
  Private_File& file;
  uint64_t limit;
  bool too_large = false;
  bool write_failed = false;
};

size_t write_to_sink(char* data, size_t size, size_t count, void* context) {
  auto* sink = static_cast<Sink*>(context);
  const size_t bytes = size * count;
  // The check comes before appending, so the copy never passes the limit. With 60 MiB written, a
  // 64 MiB limit and an 8 MiB block, the block is refused whole. Returning fewer bytes than given
  // makes libcurl abort the transfer.
  if (sink->file.size() + bytes > sink->limit) {
    sink->too_large = true;
    return 0;  // ends the transfer
  }
  if (!sink->file.append(data, bytes, sink->limit)) {
    sink->write_failed = true;
    return 0;
  }
  return bytes;
}

// Sets the options of one transfer; the first refused option's code, or 0.
int set_options(const Curl_Api& api, Curl_Api::Handle h, const std::string& uri, Sink& sink, char* errors,
                const Firmware_Limits& limits) {
  using namespace curl;
  // Each value goes through easy_setopt's variadic argument with its own type. Numeric options are
  // passed as long (the 1L literals and the long limit fields) and the size limit as long long,
  // matching what libcurl reads for each option range. A null failure text means the caller does
  // its own logging.
  auto set = [&](int option, auto value, const char* failure) {
    const int code = api.easy_setopt(h, option, value);
    if (code != kOk && failure != nullptr) NRV_LOG(NRV_ERR, failure, code);
    return code;
  };
  // Each option either takes or ends the transfer: none is optional for safety.
  const long long max_bytes = static_cast<long long>(limits.max_bytes);
  // Each assignment in the chain yields its code, so the first nonzero code stops the chain and is
  // returned, and the later options are never set.
  int code = 0;
  if ((code = set(kUrl, uri.c_str(), "Error Sending the URI to the Curl library %d")) ||
      (code = set(kWriteFunction, &write_to_sink, "Error Sending the CURLOPT_WRITEFUNCTION to the Curl library %d")) ||
      (code = set(kWriteData, static_cast<void*>(&sink), "Error Sending the CURLOPT_FILE to the Curl library %d")) ||
      (code = set(kErrorBuffer, errors, "Error Sending the CURLOPT_ERRORBUFFER to the Curl library %d")) ||
      (code = set(kNoSignal, 1L, "Error setting CURLOPT_NOSIGNAL in the Curl library %d")) ||
      (code = set(kConnectTimeout, limits.connect_seconds, "Error setting CURLOPT_CONNECTTIMEOUT in the Curl library %d")) ||
      (code = set(kLowSpeedLimit, Firmware_Limits::kLowSpeedBytes, "Error setting CURLOPT_LOW_SPEED_LIMIT in the Curl library %d")) ||
      (code = set(kLowSpeedTime, limits.low_speed_seconds, "Error setting CURLOPT_LOW_SPEED_TIME in the Curl library %d")) ||
      (code = set(kTimeout, limits.total_seconds, "Error setting CURLOPT_TIMEOUT in the Curl library %d")) ||
      (code = set(kMaxFileSizeLarge, max_bytes, "Error setting CURLOPT_MAXFILESIZE_LARGE in the Curl library %d")) ||
      (code = set(kFailOnError, 1L, "Error setting CURLOPT_FAILONERROR in the Curl library %d")) ||
      (code = set(kFollowLocation, 1L, "Error setting CURLOPT_FOLLOWLOCATION in the Curl library %d")) ||
      (code = set(kMaxRedirs, 5L, "Error setting CURLOPT_MAXREDIRS in the Curl library %d")))
    return code;
  // Protocols by name (libcurl 7.85 and later), else by bit mask.
  code = set(kProtocolsText, "http,https,ftp,tftp,file", nullptr);
  // A library without the text option answers kUnknownOption, and the bit-mask option is tried in
  // its place. Any other refusal skips the remaining steps and is logged below.
  if (code == kUnknownOption) code = set(kProtocols, kProtoHttp | kProtoHttps | kProtoFtp | kProtoTftp | kProtoFile, nullptr);
  // The redirect list is set only after the allowed list took, and it falls back the same way.
  // file is in neither redirect list, so a redirect can never reach a local file.
  if (code == kOk) code = set(kRedirProtocolsText, "http,https,ftp,tftp", nullptr);
  if (code == kUnknownOption) code = set(kRedirProtocols, kProtoHttp | kProtoHttps | kProtoFtp | kProtoTftp, nullptr);
  if (code != kOk) NRV_LOG(NRV_ERR, "Error limiting the protocols in the Curl library %d", code);
  return code;
}

// Each call opens and cleans up its own handle, so concurrent downloads share only the loaded
// library.
Firmware_File download(const std::string& uri, const Firmware_Limits& limits) {
  NRV_LOG(NRV_DBG, "File not found on local file system. Trying libcURL...");
  const Curl_Api* api = curl_library();
  if (api == nullptr) {
    NRV_LOG(NRV_ERR, "ERROR: Could not load the curl library to download from internet");
    return failed(Firmware_Fault::kTransferFailed, -1);
  }
  auto file = Private_File::create();
  if (!file) {
    NRV_LOG(NRV_ERR, "ERROR: Could not open the file for writing");
    return failed(Firmware_Fault::kNoPrivateFile);
  }
  Curl_Api::Handle h = api->easy_init();
  if (h == nullptr) {
    NRV_LOG(NRV_ERR, "ERROR: Could not initialise the curl");
    return failed(Firmware_Fault::kTransferFailed, -1);
  }
  // The handle points at sink and errors on this frame, so cleanup must run before the function
  // returns; it runs below, before any result is built.
  Sink sink{*file, limits.max_bytes};
  char errors[curl::kErrorSize] = {};
  int code = set_options(*api, h, uri, sink, errors, limits);
  // perform runs only when every option took, so a transfer never starts without its limits.
  if (code == curl::kOk) code = api->easy_perform(h);
  api->easy_cleanup(h);
  // The size stop is checked first. When write_to_sink refuses a block, libcurl reports a write
  // error and not a size code, so only the flag marks it as too large. The library's own size
  // check (kFileSizeExceeded) ends in the same fault.
  if (sink.too_large || code == curl::kFileSizeExceeded) {
    NRV_LOG(NRV_ERR, "download failed %d: larger than %llu bytes", code, static_cast<unsigned long long>(limits.max_bytes));
    return failed(Firmware_Fault::kTooLarge, code);
  }
  if (code != curl::kOk) {
    // The error buffer holds libcurl's detailed message when it wrote one; otherwise the generic
    // text for the code is logged.
    NRV_LOG(NRV_ERR, "download failed %d: %s", code, errors[0] != '\0' ? errors : api->easy_strerror(code));
    return failed(Firmware_Fault::kTransferFailed, code);
  }
  return {Firmware_Fault::kNone, 0, std::move(file)};
}

}  // namespace

Firmware_Limits Firmware_Limits::configured() {
  Firmware_Limits limits;
  if (const auto seconds = positive_variable("NRV_DOWNLOAD_TIMEOUT")) {
    // Worked example: NRV_DOWNLOAD_TIMEOUT=7200 gives 3600 for both the connect and the low-speed
    // time-outs, while total_seconds keeps its 1800 default.
    limits.connect_seconds = static_cast<long>(std::min(*seconds, 3600LL));
    limits.low_speed_seconds = limits.connect_seconds;
  }
  // Unlike the time-out, the size is taken as given, with no upper clamp.
  if (const auto bytes = positive_variable("NRV_FIRMWARE_MAX_BYTES")) limits.max_bytes = static_cast<uint64_t>(*bytes);
  return limits;
}

Firmware_File firmware_from_uri(const std::string& uri, const Firmware_Limits& limits) {
  NRV_LOG(NRV_DBG, "NRV_MethodWrapper::downloadFileUsingCurl: %s", uri.c_str());
  const auto path = local_path(uri);
  NRV_LOG(NRV_DBG, "NRV_MethodWrapper::Firmware file path: %s", path ? path->c_str() : uri.c_str());
  return path ? copy_local(*path, limits) : download(uri, limits);
}

Firmware_File firmware_from_bytes(const uint8_t* data, size_t size, const Firmware_Limits& limits) {
  // A buffer over the limit is refused before any private file is made.
  if (size > limits.max_bytes) return failed(Firmware_Fault::kTooLarge);
  Firmware_File result;
  result.file = Private_File::create();
  if (!result.file) return failed(Firmware_Fault::kNoPrivateFile);
  // An append failure here is reported as kNoPrivateFile, because the size was already checked.
  if (!result.file->append(data, size, limits.max_bytes)) return failed(Firmware_Fault::kNoPrivateFile);
  return result;
}

}  // namespace cimple
