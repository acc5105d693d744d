#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/atomic_file.h"
#include "db/text_encoding.h"

namespace db {

// Reads an integer the way the settings routines of the original installations
// do: optional sign, decimal digits, or hexadecimal after "0x", "0X" or "$"
// (up to eight digits, read as a 32-bit two's complement value). Anything
// else, including empty text and values out of range, gives nullopt.
std::optional<int> parseSettingsInteger(std::string_view text);

// A settings file in the Windows INI layout: "[section]" lines, "key=value"
// lines, and ';' comment lines. Section and key names match without regard to
// case; values are read trimmed of surrounding blanks. Editing keeps every
// other line, comment, line ending and the file's encoding as they were.
// Not thread-safe; share files between threads through update().
class IniFile {
 public:
  // An empty file that will be saved to path.
  explicit IniFile(std::filesystem::path path);

  // True when path names an existing regular file. The program never creates
  // a settings file, so callers check this before saving.
  static bool exists(const std::filesystem::path& path);
  // Reads the file at path (UTF-8 with or without byte-order mark, UTF-16 LE
  // or BE with mark, or the Thai Windows code page when the bytes are not
  // UTF-8) under the process-wide settings lock; throws
  // SettingsFileError when it cannot be read.
  static IniFile load(const std::filesystem::path& path);
  // Reads settings from bytes, as load() would from a file holding them.
  static IniFile fromBytes(std::filesystem::path path, std::string_view bytes);
  // Loads the file, applies change and saves it, all under the process-wide
  // settings lock, so concurrent updates apply one after the other.
  static void update(const std::filesystem::path& path,
                     const std::function<void(IniFile&)>& change);

  const std::filesystem::path& path() const { return path_; }
  TextEncoding encoding() const { return encoding_; }

  // The trimmed value of the first such key in the first such section, or
  // nullopt when the key is absent.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  // The value, or defaultValue only when the key is absent (a present empty
  // key gives "").
  std::string readString(std::string_view section, std::string_view key,
                         std::string_view defaultValue) const;
  // The value read by parseSettingsInteger, or defaultValue when the key is
  // absent, empty or not a number.
  int readInteger(std::string_view section, std::string_view key, int defaultValue) const;

  // Sets a key in memory: replaces the value of an existing key, or adds the
  // key at the end of its section, or adds the section at the end of the file.
  // A value holding a line break would add lines of its own and is refused
  // with std::invalid_argument.
  void writeString(std::string_view section, std::string_view key, std::string_view value);

  // The whole file as stored, in its encoding.
  std::string bytes() const;
  // Replaces the file atomically under the process-wide settings lock; throws
  // SettingsFileError "Unable to write to <path>" and leaves the old file as
  // it was when that fails.
  void save() const;

 private:
  struct Line {
    std::string text;    // without its ending
    std::string ending;  // "\r\n", "\n", "\r" or "" for a last line without one
  };
  struct KeyLine {
    std::string key;
    std::string value;
  };

  static std::optional<std::string> sectionName(const Line& line);
  static std::optional<KeyLine> keyLine(const Line& line);
  // Index of the first line of the named section's header, or npos.
  size_t findSection(std::string_view section) const;
  std::string newLineEnding() const;
  void saveUnlocked() const;

  std::filesystem::path path_;
  TextEncoding encoding_ = TextEncoding::Utf8;
  std::vector<Line> lines_;
};

}  // namespace db
