#pragma once

#include <string>
#include <string_view>

namespace db {

// The encodings a settings file may be stored in. Windows874 is the Thai
// Windows code page, the encoding of files written by Windows programs that
// know no Unicode.
enum class TextEncoding { Utf8, Utf8WithBom, Utf16LeWithBom, Utf16BeWithBom, Windows874 };

// A file's text as UTF-8, with the encoding it was stored in.
struct DecodedText {
  std::string utf8;
  TextEncoding encoding = TextEncoding::Utf8;
};

// Decodes file bytes by their byte-order mark (UTF-8, UTF-16 LE or BE). Bytes
// without a mark are UTF-8 when they are valid UTF-8 and the Thai Windows code
// page otherwise; its bytes that stand for no character become private-use
// code points U+F700 + byte, so that they are written back as they were.
// Malformed UTF-16 becomes U+FFFD.
DecodedText decodeText(std::string_view bytes);

// Encodes UTF-8 text for storing in the given encoding, with its byte-order
// mark. Malformed UTF-8 becomes U+FFFD when converted to UTF-16; a character
// the Thai code page lacks becomes '?' there, as Windows writes it.
std::string encodeText(std::string_view utf8, TextEncoding encoding);

// True when bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view bytes);

}  // namespace db
