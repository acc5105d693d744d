#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace db {

// A settings file could not be read or written; what() names the file.
class SettingsFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a whole file as bytes; throws SettingsFileError "Unable to read <path>".
std::string readWholeFile(const std::filesystem::path& path);

// Replaces the file at path with content: writes a new file in the same folder
// and renames it over the old one, so a reader sees the old or the new content,
// never a mix. The new file keeps the old one's permissions. On failure throws SettingsFileError
// "Unable to write to <path>", leaves the old file as it was and removes the new one. Takes no
// lock.
void replaceFileAtomically(const std::filesystem::path& path, std::string_view content);

}  // namespace db
