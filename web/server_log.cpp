#include "web/server_log.h"

#include <chrono>
#include <cstdio>

#include "data/value.h"

namespace web {

void ServerLog::open(const std::filesystem::path& file, std::string serverName) {
  std::lock_guard lock(mutex_);
  file_ = file;
  serverName_ = std::move(serverName);
  out_.open(file, std::ios::app);
}

void ServerLog::write(const std::string& text) {
  const std::string stamp = data::DateTime::now().toIsoString();
  // Error texts may quote what a user typed; a line break in them must not
  // start a line that looks like the server's own.
  std::string oneLine = text;
  for (char& c : oneLine) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::lock_guard lock(mutex_);
  if (!out_.is_open()) return;
  out_ << stamp << " [" << serverName_ << "] " << oneLine << '\n';
  out_.flush();
}

}  // namespace web
