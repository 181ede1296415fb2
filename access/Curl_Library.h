// The transfer library (libcurl), opened at run time the first time a
// process needs it and kept open for the life of the process: opening it
// loads a dozen libraries (TLS, SSH, HTTP/2, ...), and its global
// initialisation must run once, before any other thread uses it.
//
// Contract: curl_library() is safe to call from any thread; it returns the
// resolved easy interface, or null when no candidate opens or one of the
// functions is missing (each failure logged).  The answer never changes
// within a process.  Only the functions named here are used, and only with
// the option numbers below (libcurl's stable ABI numbers).
#pragma once

#include <cstddef>
#include <cstdint>

namespace cimple {

struct Curl_Api {
  using Handle = void*;
  const char* (*version)();
  Handle (*easy_init)();
  int (*easy_setopt)(Handle, int option, ...);
  int (*easy_perform)(Handle);
  void (*easy_cleanup)(Handle);
  const char* (*easy_strerror)(int code);
};

// Option numbers (type base + number) and values of the easy interface.
namespace curl {
inline constexpr int kWriteData = 10001, kUrl = 10002, kErrorBuffer = 10010, kWriteFunction = 20011,
                     kTimeout = 13, kLowSpeedLimit = 19, kLowSpeedTime = 20, kFailOnError = 45, kFollowLocation = 52,
                     kSslVerifyPeer = 64, kMaxRedirs = 68, kConnectTimeout = 78, kSslVerifyHost = 81,
                     kNoSignal = 99, kMaxFileSizeLarge = 30117, kProtocols = 181, kRedirProtocols = 182,
                     kProtocolsText = 10318, kRedirProtocolsText = 10319;
inline constexpr long kProtoHttp = 1 << 0, kProtoHttps = 1 << 1, kProtoFtp = 1 << 2, kProtoFile = 1 << 10,
                      kProtoTftp = 1 << 11;
inline constexpr int kOk = 0, kUnknownOption = 48, kFileSizeExceeded = 63;
inline constexpr long kGlobalAll = 3;
inline constexpr size_t kErrorSize = 256;  // CURL_ERROR_SIZE
}  // namespace curl

const Curl_Api* curl_library();

// Whether the transfer library opens in this process (curl_library() != null).
bool transfer_library_present();

}  // namespace cimple
