// Where a client may point the provider's trace file: only at a file directly
// inside the module's log directory ("/opt/kelvar/platform/log", relocated
// under $NRV_SYSROOT like every fixed path), never anywhere else.  The module
// runs as root, so a path a client names must not reach a system file
// ("/etc/shadow") through the directory, a "..", or a link.
//
// Contract: a pure check of the text; nothing is opened or created here.  The
// file sink opens the answer with O_NOFOLLOW, so a link placed at an accepted
// name is refused when it is opened.
#pragma once

#include <optional>
#include <string>

namespace cimple {

// The module's log directory as the Part names it (before relocation).
inline constexpr const char* kNrvLogDirectory = "/opt/kelvar/platform/log";

// The path to open for the client's `text`: "<log directory>/<name>", given
// either as the fixed directory or as its relocated form, with a plain name
// (not "." or "..", no "/").  Nothing for any other text.
std::optional<std::string> client_trace_path(const std::string& text);

}  // namespace cimple
