/*
 * Formats Currency amounts and DateTime values as text. A Currency amount is first split into
 * sign, whole part and four-digit fraction, then rounded to the wanted decimals, with the whole
 * part optionally grouped by thousands. formatFloat reads an Excel-like picture with literal text
 * around it, formatNumber a "%W.Pn" spec, and formatDateTime letter runs such as "dd" or "hh:mm".
 * Separators and month names come from FormatSettings.
 */
#include "data/format.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace data {

namespace {

struct Magnitude {
  bool negative;
  unsigned long long whole;
  unsigned fraction;  // four decimal places
};

Magnitude split(Currency value) {
  const int64_t u = value.units();
  const bool negative = u < 0;
  // Negating through unsigned arithmetic keeps the most negative int64 from overflowing.
  const unsigned long long m =
      negative ? 0ULL - static_cast<unsigned long long>(u) : static_cast<unsigned long long>(u);
  return {negative, m / Currency::kScale, static_cast<unsigned>(m % Currency::kScale)};
}

// Rounds the magnitude to `decimals` places (0 to 4), half away from zero, and
// returns the whole part and the decimal digits as text.
std::pair<unsigned long long, std::string> rounded(Magnitude m, int decimals) {
  static const unsigned kPow[] = {1, 10, 100, 1000, 10000};
  const unsigned drop = kPow[4 - decimals];
  unsigned long long whole = m.whole;
  unsigned kept = m.fraction / drop;
  // The drop > 1 test stops rounding up at four decimals: there drop is 1, drop / 2 is 0 and every
  // remainder would pass. With fraction 5678 and two decimals, drop is 100, kept 56, remainder 78
  // >= 50, so 57.
  if (m.fraction % drop >= drop / 2 && drop > 1) ++kept;
  // A carry out of the decimals goes into the whole part: fraction 9950 at two decimals rounds to
  // 100, giving digits "00" and whole + 1.
  if (kept >= kPow[decimals]) {
    kept -= kPow[decimals];
    ++whole;
  }
  std::string digits;
  if (decimals > 0) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%0*u", decimals, kept);
    digits = buffer;
  }
  return {whole, digits};
}

std::string grouped(unsigned long long whole, const std::string& separator) {
  std::string digits = std::to_string(whole);
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    // A separator goes before each digit whose count of remaining digits is a multiple of three:
    // 1234567 with "," gives "1,234,567".
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string formatFloat(std::string_view pattern, Currency value, const FormatSettings& settings) {
  // Split the picture into the number part and the literal text around it.
  const size_t first = pattern.find_first_of("#0.,");
  if (first == std::string_view::npos) return std::string(pattern);
  size_t last = pattern.find_last_of("#0.,");
  const std::string_view prefix = pattern.substr(0, first);
  const std::string_view picture = pattern.substr(first, last - first + 1);
  const std::string_view suffix = pattern.substr(last + 1);

  const size_t point = picture.find('.');
  const std::string_view wholePicture = picture.substr(0, point);
  const std::string_view fractionPicture =
      point == std::string_view::npos ? std::string_view{} : picture.substr(point + 1);
  const bool thousands = wholePicture.find(',') != std::string_view::npos;
  int minWholeDigits = 0;
  for (char c : wholePicture)
    if (c == '0') ++minWholeDigits;
  int decimals = 0;
  int requiredDecimals = 0;
  for (char c : fractionPicture) {
    if (c == '0' || c == '#') ++decimals;
    // requiredDecimals is the position of the last '0' after the point: ".0#" gives decimals 2 and
    // requiredDecimals 1.
    if (c == '0') requiredDecimals = decimals;
  }
  if (decimals > 4) throw std::invalid_argument("formatFloat: more than four decimals");

  const Magnitude m = split(value);
  auto [whole, digits] = rounded(m, decimals);
  // Trailing zeros beyond the required decimals are dropped: 1.5 with "0.0#" rounds to "50" and
  // prints "1.5".
  while (static_cast<int>(digits.size()) > requiredDecimals && !digits.empty() &&
         digits.back() == '0')
    digits.pop_back();

  std::string wholeText;
  // With a zero whole part and no '0' in the whole picture, no whole digits are written: 0.25 with
  // "#.##" gives ".25".
  if (whole > 0 || minWholeDigits > 0) {
    wholeText = thousands ? grouped(whole, settings.thousandSeparator) : std::to_string(whole);
    if (whole == 0) wholeText = "0";
    while (static_cast<int>(wholeText.size()) < minWholeDigits) wholeText.insert(0, "0");
  }
  // A value that rounds to zero gets no minus sign, so -0.004 with "0.00" prints "0.00"; the sign
  // otherwise goes after the prefix, as in "$-1.00".
  const bool isZero = whole == 0 && digits.find_first_not_of('0') == std::string::npos;
  std::string out(prefix);
  if (m.negative && !isZero) out += '-';
  out += wholeText;
  if (!digits.empty()) out += settings.decimalSeparator + digits;
  out += suffix;
  return out;
}

std::string formatNumber(std::string_view pattern, Currency value, const FormatSettings& settings) {
  // "%W.Pn"
  int width = 0, precision = 2;
  if (pattern.size() < 2 || pattern.front() != '%' || pattern.back() != 'n')
    throw std::invalid_argument("formatNumber: unsupported pattern");
  const std::string spec(pattern.substr(1, pattern.size() - 2));
  // The first scan reads "W.P" or "W" alone (precision staying 2); a spec starting with '.' fails
  // it and is read as ".P".
  if (std::sscanf(spec.c_str(), "%d.%d", &width, &precision) < 1 &&
      std::sscanf(spec.c_str(), ".%d", &precision) < 1)
    throw std::invalid_argument("formatNumber: unsupported pattern");
  if (precision < 0 || precision > 4) throw std::invalid_argument("formatNumber: precision");

  const Magnitude m = split(value);
  auto [whole, digits] = rounded(m, precision);
  // Thousands are always grouped here; after the sign, spaces pad the left up to width: "%10.2n"
  // on 1234.5 with "," gives "  1,234.50".
  std::string out = grouped(whole, settings.thousandSeparator);
  if (!digits.empty()) out += settings.decimalSeparator + digits;
  const bool isZero = whole == 0 && digits.find_first_not_of('0') == std::string::npos;
  if (m.negative && !isZero) out.insert(0, "-");
  while (static_cast<int>(out.size()) < width) out.insert(0, " ");
  return out;
}

std::string formatDateTime(std::string_view pattern, const DateTime& value,
                           const FormatSettings& settings) {
  std::string out;
  bool afterHour = false;
  size_t i = 0;
  auto count = [&](char c) {
    size_t n = 0;
    // Counts the run of one letter without regard to case, so "Mm" is a run of two.
    while (i + n < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[i + n])) == c)
      ++n;
    return n;
  };
  auto two = [](int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return std::string(b);
  };
  while (i < pattern.size()) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
    // Quoted text is copied without its quotes; an unclosed quote copies the rest of the pattern.
    if (pattern[i] == '"' || pattern[i] == '\'') {
      const size_t end = pattern.find(pattern[i], i + 1);
      const size_t stop = end == std::string_view::npos ? pattern.size() : end;
      out += pattern.substr(i + 1, stop - i - 1);
      i = stop == pattern.size() ? stop : stop + 1;
      continue;
    }
    const size_t n =
        (c == 'y' || c == 'm' || c == 'd' || c == 'h' || c == 'n' || c == 's') ? count(c) : 0;
    switch (c) {
      case 'y':
        if (n <= 2) {
          out += two(value.year % 100);
        } else {
          char b[8];
          std::snprintf(b, sizeof b, "%04d", value.year);
          out += b;
        }
        break;
      case 'm':
        // An 'm' run of one or two right after an 'h' run means minutes, so "hh:mm" shows minutes
        // while "dd/mm" shows the month. Only an 'm' run clears the flag; separators and other
        // letters leave it set.
        if (afterHour && n <= 2) {
          out += n == 1 ? std::to_string(value.minute) : two(value.minute);
        } else if (n >= 4) {
          out += settings.longMonthNames[value.month - 1];
        } else if (n == 3) {
          out += settings.shortMonthNames[value.month - 1];
        } else {
          out += n == 1 ? std::to_string(value.month) : two(value.month);
        }
        afterHour = false;
        break;
      case 'd':
        out += n == 1 ? std::to_string(value.day) : two(value.day);
        break;
      case 'h':
        out += n == 1 ? std::to_string(value.hour) : two(value.hour);
        afterHour = true;
        break;
      case 'n':
        out += n == 1 ? std::to_string(value.minute) : two(value.minute);
        break;
      case 's':
        out += n == 1 ? std::to_string(value.second) : two(value.second);
        break;
      // Any other character is copied one at a time.
      default:
        out += pattern[i];
        i += 1;
        continue;
    }
    i += n;
  }
  return out;
}

}  // namespace data
