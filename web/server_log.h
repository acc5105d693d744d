#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace web {

// The server's log: one file of timestamped lines, written by any thread.
class ServerLog {
 public:
  ServerLog() = default;
  // Opens (appending) the file; until then lines go nowhere.
  void open(const std::filesystem::path& file, std::string serverName);
  // Adds one line, prefixed with the local time and the server's name.
  void write(const std::string& text);
  const std::filesystem::path& file() const { return file_; }

 private:
  std::mutex mutex_;
  std::ofstream out_;
  std::filesystem::path file_;
  std::string serverName_;
};

}  // namespace web
