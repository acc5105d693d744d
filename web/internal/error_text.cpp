/*
 * Rewrites error text so each absolute path (Unix, drive-letter or double-backslash share) shrinks
 * to its last component. The start folder is first replaced by a single slash, so paths below it
 * are scanned like any other even when its name has blanks. A left-to-right scan then cuts each
 * path token it finds.
 */
#include "web/internal/error_text.h"

#include <cctype>

namespace web {
namespace {

bool endsPath(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == ')' ||
         c == ',' || c == ';' || c == ']' || c == '>';
}

bool opensPath(char before) {
  return std::isspace(static_cast<unsigned char>(before)) || before == '"' || before == '\'' ||
         before == '(' || before == '[' || before == '<' || before == '=';
}

// The length of the absolute path that starts at i, or 0.
std::size_t pathAt(std::string_view text, std::size_t i) {
  // A path must begin the text or follow a blank, quote, opening bracket or '='; in "x/etc/y" the
  // slash after x starts no path.
  if (i > 0 && !opensPath(text[i - 1])) return 0;
  const std::string_view rest = text.substr(i);
  // A lone slash followed by a blank or terminator, as in "a / b", is not taken as a path.
  const bool unixPath = rest.size() > 1 && rest[0] == '/' && !endsPath(rest[1]);
  const bool drivePath = rest.size() > 2 && std::isalpha(static_cast<unsigned char>(rest[0])) &&
                         rest[1] == ':' && (rest[2] == '\\' || rest[2] == '/');
  const bool sharePath = rest.size() > 2 && rest[0] == '\\' && rest[1] == '\\';
  if (!unixPath && !drivePath && !sharePath) return 0;
  std::size_t n = 0;
  while (n < rest.size() && !endsPath(rest[n])) ++n;
  return n;
}

std::string_view fileNameOf(std::string_view path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  const auto cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::string withoutFilePaths(std::string_view text, std::string_view startFolder) {
  std::string relative;
  // A start folder of one character or none is not replaced.
  if (startFolder.size() > 1) {
    for (std::size_t pos = 0; pos < text.size();) {
      if (text.substr(pos).starts_with(startFolder)) {
        // What follows is a path below the start folder: cut like the rest.
        relative += '/';
        pos += startFolder.size();
      } else {
        relative += text[pos++];
      }
    }
    text = relative;
  }
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = pathAt(text, i)) {
      out += fileNameOf(text.substr(i, n));
      i += n;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace web
