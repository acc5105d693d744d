/*
 * Parses and edits INI settings files as a list of lines, each keeping its own text and line
 * ending, so a save rewrites untouched lines byte for byte. fromBytes decodes and splits the
 * bytes. The lookups scan from a section header to the next header, writeString edits or inserts
 * lines in memory, and bytes re-encodes the text in the file's original encoding. One process-wide
 * mutex serialises load, update and save, and update holds it across read, change and write.
 */
#include "db/ini_file.h"

#include <cstdint>
#include <mutex>
#include <stdexcept>

namespace db {
namespace {

constexpr std::string_view kBlanks = " \t";

// Windows' profile routines drop one pair of matching quotes around a value;
// installations may have written values that way.
std::string unquoted(const std::string& value) {
  // Only a matching pair is dropped: "'abc'" gives abc, while "'abc\"" and a lone "\"" stay as
  // they are.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

std::string_view trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only ASCII letters are folded, by adding 32; the bytes of multi-byte UTF-8 characters must
    // match exactly.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool holdsLineBreak(std::string_view text) {
  // The length of 3 puts the embedded NUL into the set; a plain literal would end at it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Every settings file of the process is saved under this one lock.
std::mutex& settingsLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::optional<int> parseSettingsInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int64_t magnitude = 0;
  // Hex digits fill a 32-bit pattern read as two's complement, so "$FFFFFFFF" gives -1 and
  // "-$FFFFFFFF" gives 1. More than eight digits is refused.
  if (text.starts_with("0x") || text.starts_with("0X") || text.starts_with("$")) {
    text.remove_prefix(text[0] == '$' ? 1 : 2);
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t bits = 0;
    for (char c : text) {
      int digit = (c >= '0' && c <= '9')   ? c - '0'
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                           : -1;
      if (digit < 0) return std::nullopt;
      bits = (bits << 4) | static_cast<uint32_t>(digit);
    }
    magnitude = static_cast<int32_t>(bits);
  } else {
    if (text.empty()) return std::nullopt;
    for (char c : text) {
      if (c < '0' || c > '9') return std::nullopt;
      magnitude = magnitude * 10 + (c - '0');
      // The decimal magnitude may reach INT32_MAX + 1 only so that "-2147483648" parses.
      // "2147483648" passes here but fails the range check below.
      if (magnitude > int64_t{INT32_MAX} + 1) return std::nullopt;
    }
  }
  int64_t result = negative ? -magnitude : magnitude;
  // "-0x80000000" is also refused here: the hex pattern is INT32_MIN, and negated it exceeds
  // INT32_MAX.
  if (result < INT32_MIN || result > INT32_MAX) return std::nullopt;
  return static_cast<int>(result);
}

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {}

bool IniFile::exists(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overload makes a missing or unreadable path give false instead of throwing.
  return std::filesystem::is_regular_file(path, error);
}

IniFile IniFile::load(const std::filesystem::path& path) {
  // Reading under the lock too keeps a read from holding the file open while
  // a save renames over it, which some systems refuse.
  std::lock_guard<std::mutex> guard(settingsLock());
  return fromBytes(path, readWholeFile(path));
}

IniFile IniFile::fromBytes(std::filesystem::path path, std::string_view bytes) {
  IniFile file(std::move(path));
  DecodedText decoded = decodeText(bytes);
  file.encoding_ = decoded.encoding;
  std::string_view text = decoded.utf8;
  // Lines split at "\r\n", a lone "\r" or a lone "\n", and each line stores its ending: "a\r\nb"
  // becomes {"a","\r\n"} and {"b",""}. Empty text gives no lines, and a trailing ending adds no
  // empty last line.
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      file.lines_.push_back({std::string(text), ""});
      break;
    }
    size_t endingSize =
        (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    file.lines_.push_back(
        {std::string(text.substr(0, end)), std::string(text.substr(end, endingSize))});
    text.remove_prefix(end + endingSize);
  }
  return file;
}

void IniFile::update(const std::filesystem::path& path,
                     const std::function<void(IniFile&)>& change) {
  std::lock_guard<std::mutex> guard(settingsLock());
  // This goes through fromBytes and later saveUnlocked, not load() and save(), because those take
  // the same non-recursive mutex this call already holds.
  IniFile file = fromBytes(path, readWholeFile(path));
  change(file);
  file.saveUnlocked();
}

std::optional<std::string> IniFile::sectionName(const Line& line) {
  std::string_view text = trimmed(line.text);
  if (!text.starts_with('[')) return std::nullopt;
  text.remove_prefix(1);
  // An unclosed "[name" still counts as a header, because find gives npos and substr then keeps
  // the rest of the line.
  return std::string(trimmed(text.substr(0, text.find(']'))));
}

std::optional<IniFile::KeyLine> IniFile::keyLine(const Line& line) {
  std::string_view text = trimmed(line.text);
  if (text.empty() || text.starts_with(';') || text.starts_with('[')) return std::nullopt;
  size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  std::string_view key = trimmed(text.substr(0, equals));
  if (key.empty()) return std::nullopt;
  return KeyLine{std::string(key), std::string(trimmed(text.substr(equals + 1)))};
}

size_t IniFile::findSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    auto name = sectionName(lines_[i]);
    // Only the first matching header is found, so a later duplicate section is never read or
    // written.
    if (name && sameName(*name, section)) return i;
  }
  return std::string::npos;
}

std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
  size_t header = findSection(section);
  if (header == std::string::npos) return std::nullopt;
  // The scan stops at the next header, so a key counts only inside its own section.
  for (size_t i = header + 1; i < lines_.size() && !sectionName(lines_[i]); ++i) {
    auto entry = keyLine(lines_[i]);
    if (entry && sameName(entry->key, key)) return unquoted(entry->value);
  }
  return std::nullopt;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
  auto found = value(section, key);
  return found ? *found : std::string(defaultValue);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int defaultValue) const {
  auto found = value(section, key);
  if (!found) return defaultValue;
  return parseSettingsInteger(*found).value_or(defaultValue);
}

std::string IniFile::newLineEnding() const {
  for (const Line& line : lines_) {
    if (!line.ending.empty()) return line.ending;
  }
  // A file with no line endings at all, including an empty file, gets "\r\n" for the lines added
  // to it.
  return "\r\n";
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  if (holdsLineBreak(value)) {
    throw std::invalid_argument("A settings value cannot hold a line break");
  }
  if (holdsLineBreak(section) || section.find(']') != std::string_view::npos ||
      holdsLineBreak(key) || key.find('=') != std::string_view::npos || trimmed(key).empty()) {
    throw std::invalid_argument("Not a usable settings section or key name");
  }
  const std::string ending = newLineEnding();
  auto insertLine = [this, &ending](size_t at, std::string text) {
    // If the line before the insertion point is a last line with no ending, it gets one first, so
    // the new line does not run on from it.
    if (at > 0 && lines_[at - 1].ending.empty()) lines_[at - 1].ending = ending;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), ending});
  };

  size_t header = findSection(section);
  if (header == std::string::npos) {
    insertLine(lines_.size(), "[" + std::string(section) + "]");
    insertLine(lines_.size(), std::string(key) + "=" + std::string(value));
    return;
  }
  size_t lastContent = header;
  for (size_t i = header + 1; i < lines_.size() && !sectionName(lines_[i]); ++i) {
    if (auto entry = keyLine(lines_[i]); entry && sameName(entry->key, key)) {
      // The key keeps its stored spelling and case, but the line is rebuilt, so blanks around '='
      // and any quotes of the old value are dropped.
      lines_[i].text = entry->key + "=" + std::string(value);
      return;
    }
    // Blank lines are not content. A new key therefore goes after the section's last non-blank
    // line, ahead of any trailing blank lines before the next section.
    if (!trimmed(lines_[i].text).empty()) lastContent = i;
  }
  insertLine(lastContent + 1, std::string(key) + "=" + std::string(value));
}

std::string IniFile::bytes() const {
  std::string text;
  for (const Line& line : lines_) text += line.text + line.ending;
  return encodeText(text, encoding_);
}

void IniFile::save() const {
  std::lock_guard<std::mutex> guard(settingsLock());
  saveUnlocked();
}

void IniFile::saveUnlocked() const {
  // Callers must already hold settingsLock.
  replaceFileAtomically(path_, bytes());
}

}  // namespace db
