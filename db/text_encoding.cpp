/*
 * Converts settings-file bytes to UTF-8 text and back, remembering which of five encodings the
 * bytes used. decodeText picks the encoding by byte-order mark, then by whether the bytes are
 * valid UTF-8, and otherwise falls back to the Thai Windows code page. encodeText writes text back
 * in that same encoding. Code page bytes with no character map to private-use code points, so they
 * survive a decode and re-encode unchanged.
 */
#include "db/text_encoding.h"

#include <cstdint>

namespace db {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;
// Bytes of the Thai code page that stand for no character keep their value here.
constexpr char32_t kUnmappedBase = 0xF700;

void appendUtf8(std::string& out, char32_t cp) {
  // The UTF-8 width grows with the value. For example, 0xE9 becomes C3 A9: the top bits go after
  // 0xC0 and the low six after 0x80.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void appendUtf16(std::string& out, char32_t cp, bool bigEndian) {
  auto unit = [&out, bigEndian](uint32_t u) {
    const char low = static_cast<char>(u & 0xFF);
    const char high = static_cast<char>((u >> 8) & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  };
  if (cp >= 0x10000) {
    // Values above the 16-bit range become a surrogate pair. For example, 0x1F600 less 0x10000 is
    // 0xF600, giving the units 0xD83D and 0xDE00.
    cp -= 0x10000;
    unit(0xD800 + (cp >> 10));
    unit(0xDC00 + (cp & 0x3FF));
  } else {
    unit(cp);
  }
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  auto unitAt = [&bytes, bigEndian](size_t i) {
    const auto first = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]));
    const auto second = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1]));
    return bigEndian ? (first << 8) | second : first | (second << 8);
  };
  size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    uint32_t u = unitAt(i);
    // A high surrogate joins the next unit only when that unit is a low surrogate; the check i + 3
    // < size ensures both of the next unit's bytes exist.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
      uint32_t low = unitAt(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? kReplacement : u);
  }
  if (i < bytes.size()) appendUtf8(out, kReplacement);  // an odd trailing byte
  return out;
}

// Reads one code point from UTF-8 at pos and moves pos past it; a malformed
// sequence gives U+FFFD and moves one byte on.
char32_t nextCodePoint(std::string_view s, size_t& pos) {
  auto byte = [&s](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(pos);
  int length = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 0;
  if (length == 0 || pos + length > s.size()) {
    ++pos;
    return kReplacement;
  }
  // The lead keeps only its payload bits, masked by 0x7F >> length: five bits for a two-byte lead,
  // four for a three-byte lead, three for a four-byte lead.
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    if ((byte(pos + k) & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    cp = (cp << 6) | (byte(pos + k) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // The whole sequence is consumed before the range check. So an overlong form such as C0 80,
  // which decodes to 0, or an encoded surrogate yields a single U+FFFD for all its bytes.
  pos += length;
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return kReplacement;
  }
  return cp;
}

// The character of a byte of the Thai Windows code page (874): ASCII below
// 0x80, Thai letters from 0xA1, a few punctuation marks between.
char32_t fromWindows874(unsigned char b) {
  if (b < 0x80) return b;
  // These ranges map bytes linearly onto the Thai block: 0xA1 gives U+0E01 and 0xDF gives U+0E3F.
  if (b >= 0xA1 && b <= 0xDA) return 0x0E01 + (b - 0xA1);
  if (b >= 0xDF && b <= 0xFB) return 0x0E3F + (b - 0xDF);
  switch (b) {
    case 0x80:
      return 0x20AC;
    case 0x85:
      return 0x2026;
    case 0x91:
      return 0x2018;
    case 0x92:
      return 0x2019;
    case 0x93:
      return 0x201C;
    case 0x94:
      return 0x201D;
    case 0x95:
      return 0x2022;
    case 0x96:
      return 0x2013;
    case 0x97:
      return 0x2014;
    case 0xA0:
      return 0x00A0;
    default:
      // Any other byte, for instance 0x81, becomes U+F781.
      return kUnmappedBase + b;
  }
}

char toWindows874(char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  if (cp >= kUnmappedBase + 0x80 && cp <= kUnmappedBase + 0xFF) {
    const auto b = static_cast<unsigned char>(cp - kUnmappedBase);
    // The round-trip test stops a private-use value whose byte does have a character, such as
    // U+F7A1, from being written as that byte; such a value becomes '?'.
    if (fromWindows874(b) == cp) return static_cast<char>(b);
  }
  if (cp >= 0x0E01 && cp <= 0x0E3A) return static_cast<char>(0xA1 + (cp - 0x0E01));
  if (cp >= 0x0E3F && cp <= 0x0E5B) return static_cast<char>(0xDF + (cp - 0x0E3F));
  // The remaining single mappings all lie in bytes 0x80 to 0xA0, so searching that span reverses
  // the switch in fromWindows874.
  for (unsigned b = 0x80; b <= 0xA0; ++b) {
    if (fromWindows874(static_cast<unsigned char>(b)) == cp) return static_cast<char>(b);
  }
  return '?';
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  constexpr std::string_view kEncodedReplacement = "\xEF\xBF\xBD";
  for (size_t pos = 0; pos < bytes.size();) {
    const size_t start = pos;
    // A replacement from nextCodePoint counts as invalid unless the input itself held the
    // three-byte encoding of U+FFFD.
    if (nextCodePoint(bytes, pos) == kReplacement &&
        bytes.substr(start, pos - start) != kEncodedReplacement) {
      return false;
    }
  }
  return true;
}

DecodedText decodeText(std::string_view bytes) {
  if (bytes.starts_with(kUtf16LeBom)) {
    return {utf16ToUtf8(bytes.substr(kUtf16LeBom.size()), false), TextEncoding::Utf16LeWithBom};
  }
  if (bytes.starts_with(kUtf16BeBom)) {
    return {utf16ToUtf8(bytes.substr(kUtf16BeBom.size()), true), TextEncoding::Utf16BeWithBom};
  }
  if (bytes.starts_with(kUtf8Bom)) {
    return {std::string(bytes.substr(kUtf8Bom.size())), TextEncoding::Utf8WithBom};
  }
  // Unmarked text that is valid UTF-8, including plain ASCII, stays UTF-8 and is saved back
  // without a mark.
  if (isValidUtf8(bytes)) return {std::string(bytes), TextEncoding::Utf8};
  // Not UTF-8: a file saved by a Windows program in the system's Thai code page.
  std::string out;
  // Each byte gives at most three UTF-8 bytes, since every mapped or private-use value is below
  // U+10000.
  out.reserve(bytes.size() * 3);
  for (char c : bytes) appendUtf8(out, fromWindows874(static_cast<unsigned char>(c)));
  return {std::move(out), TextEncoding::Windows874};
}

std::string encodeText(std::string_view utf8, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::Utf8:
      return std::string(utf8);
    case TextEncoding::Utf8WithBom:
      return std::string(kUtf8Bom) + std::string(utf8);
    case TextEncoding::Windows874: {
      std::string out;
      out.reserve(utf8.size());
      // Malformed UTF-8 arrives here as U+FFFD, which the code page lacks, so it is written as
      // '?'.
      for (size_t pos = 0; pos < utf8.size();) out += toWindows874(nextCodePoint(utf8, pos));
      return out;
    }
    case TextEncoding::Utf16LeWithBom:
    case TextEncoding::Utf16BeWithBom:
      break;
  }
  const bool bigEndian = encoding == TextEncoding::Utf16BeWithBom;
  std::string out(bigEndian ? kUtf16BeBom : kUtf16LeBom);
  out.reserve(2 + utf8.size() * 2);
  for (size_t pos = 0; pos < utf8.size();) appendUtf16(out, nextCodePoint(utf8, pos), bigEndian);
  return out;
}

}  // namespace db
