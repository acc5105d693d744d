#pragma once

// What application code asks of the framework about the session its handler
// runs in. Application folders include this header, never web/internal/.
#include <filesystem>
#include <string>

#include "web/session_module.h"

namespace web {

// A file reserved in the session's cache folder and the URL it is served at.
struct CacheFile {
  std::filesystem::path path;
  std::string url;
};

// The module of the session whose handler runs on this thread; null outside
// a session. For handlers: constructors get their module passed in.
SessionModule* currentSessionModule();

// The network address the framework recorded for the current session's
// browser; "127.0.0.1" for code running outside a web session.
std::string clientAddress();

// Reserves a new, unguessable file name with the extension (lower-case
// letters and digits) in the current session's cache folder; the file itself
// is not made. Throws std::logic_error outside a session.
CacheFile newCacheFile(const std::string& extension);

// Adds a line to the log of the current session's server; dropped outside a
// session (code that runs outside one writes to its server module's log).
void writeLog(const std::string& text);

}  // namespace web
