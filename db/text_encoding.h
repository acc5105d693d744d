#pragma once

#include <string>
#include <string_view>

namespace db {

// The encodings a settings file may be stored in.
enum class TextEncoding { Utf8, Utf8WithBom, Utf16LeWithBom };

// A file's text as UTF-8, with the encoding it was stored in.
struct DecodedText {
  std::string utf8;
  TextEncoding encoding = TextEncoding::Utf8;
};

// Decodes file bytes by their byte-order mark: UTF-16 LE and UTF-8 marks are
// recognised; bytes without a mark are kept as they are (taken as UTF-8).
// Malformed UTF-16 becomes U+FFFD.
DecodedText decodeText(std::string_view bytes);

// Encodes UTF-8 text for storing in the given encoding, with its byte-order
// mark. Malformed UTF-8 becomes U+FFFD when converted to UTF-16.
std::string encodeText(std::string_view utf8, TextEncoding encoding);

}  // namespace db
