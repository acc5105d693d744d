/*
 * Works out the server's folders from the program file and the settings, and opens the log.
 * firstInit must run first: it sets the start folder, with a trailing separator, that
 * filesFolderPath and tempFolderPath fall back on. The log file is named after the program file's
 * stem.
 */
#include "web/server_module.h"

namespace web {
namespace {

std::string withTrailingSeparator(std::string path) {
  if (!path.empty() && path.back() != '/' && path.back() != '\\') {
    path += std::filesystem::path::preferred_separator;
  }
  return path;
}

// An absolute folder stands as given; a relative one is taken under the base, so "files/" under
// "/srv/app/" becomes "/srv/app/files/".
std::filesystem::path resolve(const std::string& folder, const std::string& base) {
  std::filesystem::path p(folder);
  if (p.is_absolute()) return p;
  return std::filesystem::path(base) / p;
}

}  // namespace

void ServerModule::firstInit(const std::filesystem::path& programFile) {
  std::filesystem::path absolute = std::filesystem::absolute(programFile).lexically_normal();
  std::string folder = absolute.parent_path().string();
  // A long-path prefix would leak into every path built from the start folder.
  if (folder.rfind("\\\\?\\", 0) == 0) folder.erase(0, 4);
  startPath_ = withTrailingSeparator(folder);
  serverName_ = absolute.filename().string();
  log_.open(std::filesystem::path(startPath_) / (absolute.stem().string() + ".log"), serverName_);
}

std::string ServerModule::filesFolderPath() const {
  const std::string base = settings.serverRoot.empty() ? startPath_ : settings.serverRoot;
  return withTrailingSeparator(resolve(settings.filesFolder, base).lexically_normal().string());
}

std::filesystem::path ServerModule::tempFolderPath() const {
  std::filesystem::path p = resolve(settings.tempFolder, startPath_).lexically_normal();
  return p.has_filename() ? p : p.parent_path();
}

}  // namespace web
