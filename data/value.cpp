/*
 * Implements the exact four-place Currency amount, the DateTime calendar value and the Value
 * variant with its conversions between field kinds. Currency keeps a signed count of
 * ten-thousandths. parse reads database text into that count. parseInput checks a person's typing,
 * strips thousands separators and hands the plain digits to parse. fromDouble goes through the
 * double's shortest decimal text into parse. Value's as… methods switch on the variant index,
 * whose order follows Value::Storage, route text through these parsers and report failures through
 * cannotConvert; convertedTo picks one as… method by the target FieldType.
 */
#include "data/value.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "data/errors.h"

namespace data {

namespace {

// The two ends of the range in units; the minimum's magnitude is one more than the maximum, which
// parse and unary minus both allow for.
constexpr int64_t kMaxUnits = std::numeric_limits<int64_t>::max();
constexpr int64_t kMinUnits = std::numeric_limits<int64_t>::min();

// Strips only spaces and tabs, not line breaks; all-blank input gives an empty view.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Succeeds only when the whole view is an int: from_chars takes a leading '-' but no '+' or
// blanks, so "12" gives 12 while "1a", " 1" and "" fail.
bool readInt(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// The message names the held kind through fieldTypeName and the target the caller passes; text
// gets its own exception type, so callers can tell unreadable text from a kind that has no
// conversion at all.
[[noreturn]] void cannotConvert(const Value& v, const char* to) {
  const std::string message = std::string("Could not convert variant of type (") +
                              fieldTypeName(v.kind()) + ") into type (" + to + ")";
  if (v.kind() == FieldType::Text) throw UnreadableTextError(message);
  throw ConversionError(message);
}

}  // namespace

Currency Currency::fromInteger(int64_t whole) {
  int64_t units;
  // One whole equals kScale units, so 12 becomes 120000 units; a whole beyond about
  // ±922337203685477 overflows the product.
  if (__builtin_mul_overflow(whole, kScale, &units)) throw std::overflow_error("Currency overflow");
  return Currency(units);
}

Currency Currency::fromDouble(double value) {
  if (std::isnan(value)) throw std::invalid_argument("Currency from NaN");
  if (std::isinf(value)) throw std::overflow_error("Currency overflow");
  // Scaling the double itself would add its binary error to the amount
  // ("1234.56785" read as 1234.567849...): the shortest decimal that reads
  // back as the same double is the amount that was stored.
  char buffer[400];
  // Fixed notation with the shortest round-trip digits, e.g. 0.1 gives "0.1" and then 1000 units;
  // 400 bytes cover the longest fixed form of any finite double, and parse rounds extra decimals
  // and refuses amounts past the range.
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec == std::errc())
    if (auto amount = parse(std::string_view(buffer, static_cast<size_t>(end - buffer))))
      return *amount;
  // A double is exact to fifteen significant digits (and drivers print it
  // with no more): beyond the range by less than that, it is the end.
  constexpr double kEndAtFifteenDigits = 922337203685478.0;
  // At this size doubles are 0.125 apart, so the double nearest the maximum, 922337203685477.5807,
  // is ...477.625; parse refuses it and it clamps to max() here.
  if (value > 0 && value <= kEndAtFifteenDigits) return max();
  if (value < 0 && value >= -kEndAtFifteenDigits) return min();
  throw std::overflow_error("Currency overflow");
}

std::optional<Currency> Currency::parse(std::string_view text) {
  text = trimmed(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A lone sign is refused.
  if (text.empty()) return std::nullopt;
  const size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  // A lone "." is refused, while ".5" and "12." are read.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  // Any other character, including a second '.', an exponent or a separator, refuses the text.
  for (char c : whole)
    if (c < '0' || c > '9') return std::nullopt;
  for (char c : fraction)
    if (c < '0' || c > '9') return std::nullopt;

  // Accumulate as a negative number so that the minimum of the range fits.
  int64_t units = 0;
  // Shifts one decimal digit in; on overflow it returns false and parse gives nullopt.
  auto push = [&](int digit) {
    return !__builtin_mul_overflow(units, 10, &units) &&
           !__builtin_sub_overflow(units, digit, &units);
  };
  for (char c : whole)
    if (!push(c - '0')) return std::nullopt;
  // Exactly four fraction digits are pushed, padded with zeros: "12.5" accumulates 12, then 5, 0,
  // 0, 0, giving -125000.
  for (size_t i = 0; i < 4; ++i)
    if (!push(i < fraction.size() ? fraction[i] - '0' : 0)) return std::nullopt;
  // A fifth decimal of 5 or more adds one unit to the magnitude, and later digits are ignored:
  // "0.00005" gives 1 unit and "0.000049" gives 0. Rounding the magnitude before the sign makes it
  // half away from zero.
  if (fraction.size() > 4 && fraction[4] >= '5' && __builtin_sub_overflow(units, 1, &units))
    return std::nullopt;
  if (!negative) {
    // INT64_MIN has no positive counterpart, so "-922337203685477.5808" is read but the same
    // digits without '-' are refused.
    if (units == kMinUnits) return std::nullopt;
    units = -units;
  }
  return Currency(units);
}

std::optional<Currency> Currency::parseInput(std::string_view text, InputProblem* problem) {
  const auto refuse = [&](InputProblem why) -> std::optional<Currency> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  // Reset first, so that a success leaves None.
  if (problem) *problem = InputProblem::None;
  std::string_view rest = trimmed(text);
  std::string plain;
  // A '+' is dropped and a '-' is carried into the plain text that parse reads.
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
    if (rest.front() == '-') plain += '-';
    rest.remove_prefix(1);
  }
  const size_t point = rest.find('.');
  const std::string_view whole = rest.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
  // "", "-" and "." are NotANumber.
  if (whole.empty() && fraction.empty()) return refuse(InputProblem::NotANumber);
  // Separators stand between groups of three digits, the first group one to
  // three digits long; anything else is a typing slip, not a number.
  const bool grouped = whole.find(',') != std::string_view::npos;
  size_t groupLength = 0;
  for (size_t i = 0; i < whole.size(); ++i) {
    const char c = whole[i];
    if (c == ',') {
      // A zero length means a leading comma or two commas together; the first group may have one
      // to three digits, and any later group (i > groupLength) must have exactly three. In "1,5,0"
      // the second comma comes at i = 3 after a group of 1, so the text is refused.
      if (groupLength == 0 || groupLength > 3 || (i > groupLength && groupLength != 3))
        return refuse(InputProblem::NotANumber);
      groupLength = 0;
      continue;
    }
    if (c < '0' || c > '9') return refuse(InputProblem::NotANumber);
    plain += c;
    ++groupLength;
  }
  // The last group must also have three digits: "1,50" is refused and "1,500" becomes "1500".
  if (grouped && groupLength != 3) return refuse(InputProblem::NotANumber);
  for (char c : fraction)
    if (c < '0' || c > '9') return refuse(InputProblem::NotANumber);
  // Digits are checked before the count, so "1.2x345" is NotANumber, not TooManyDecimals.
  if (fraction.size() > 4) return refuse(InputProblem::TooManyDecimals);
  if (!fraction.empty()) plain += "." + std::string(fraction);
  // Every character is already checked, so the only way parse can fail here is overflow, which is
  // reported as OutOfRange.
  auto amount = parse(plain);
  if (!amount) return refuse(InputProblem::OutOfRange);
  return amount;
}

double Currency::toDouble() const {
  // Units beyond 2^53 can lose their last digits in the double.
  return static_cast<double>(units_) / kScale;
}

std::string Currency::toString() const {
  // Work on the magnitude as unsigned so that the minimum of the range prints.
  const bool negative = units_ < 0;
  // Unsigned negation wraps to the true magnitude, so min() prints as "-922337203685477.5808".
  const uint64_t magnitude =
      negative ? uint64_t(0) - static_cast<uint64_t>(units_) : static_cast<uint64_t>(units_);
  char buffer[32];
  // %04llu keeps the four places, so 50 units print "0.0050"; the longest result (sign, 15 digits,
  // point, 4 decimals) fits in 32 bytes.
  std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", negative ? "-" : "",
                static_cast<unsigned long long>(magnitude / kScale),
                static_cast<unsigned long long>(magnitude % kScale));
  return buffer;
}

Currency Currency::operator+(Currency other) const {
  int64_t r;
  if (__builtin_add_overflow(units_, other.units_, &r))
    throw std::overflow_error("Currency overflow");
  return Currency(r);
}

Currency Currency::operator-(Currency other) const {
  int64_t r;
  if (__builtin_sub_overflow(units_, other.units_, &r))
    throw std::overflow_error("Currency overflow");
  return Currency(r);
}

Currency Currency::operator-() const {
  // Negating the minimum would leave the range.
  if (units_ == kMinUnits) throw std::overflow_error("Currency overflow");
  return Currency(-units_);
}

static_assert(kMaxUnits == 9223372036854775807LL);

// The reentrant local-time calls fill a caller-owned tm. The milliseconds come from the same clock
// reading as the seconds, so both describe one instant.
DateTime DateTime::now() {
  using namespace std::chrono;
  const auto clock = system_clock::now();
  const std::time_t t = system_clock::to_time_t(clock);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  const int ms =
      static_cast<int>(duration_cast<milliseconds>(clock.time_since_epoch()).count() % 1000);
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          ms};
}

bool DateTime::valid() const {
  using namespace std::chrono;
  // ymd.ok() checks that the day exists in its month, leap years included: 2024-02-29 passes and
  // 2023-02-29 fails. A negative month or day turns into a large unsigned value and fails too.
  const year_month_day ymd{std::chrono::year(year),
                           std::chrono::month(static_cast<unsigned>(month)),
                           std::chrono::day(static_cast<unsigned>(day))};
  // The second must be below 60, so a leap second is refused.
  return year >= 1 && year <= 9999 && ymd.ok() && hour >= 0 && hour < 24 && minute >= 0 &&
         minute < 60 && second >= 0 && second < 60 && millisecond >= 0 && millisecond < 1000;
}

int DateTime::dayOfWeek() const {
  using namespace std::chrono;
  const sys_days days =
      year_month_day{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                     std::chrono::day(static_cast<unsigned>(day))};
  // The weekday is computed from the count of days, e.g. 2024-01-01 gives 1, Monday.
  return static_cast<int>(weekday(days).c_encoding());
}

std::optional<DateTime> DateTime::parse(std::string_view text) {
  text = trimmed(text);
  DateTime d{};
  // The date parts sit at fixed positions, so each field must have two digits: "2024-1-01" is
  // refused.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  if (!readInt(text.substr(0, 4), d.year) || !readInt(text.substr(5, 2), d.month) ||
      !readInt(text.substr(8, 2), d.day))
    return std::nullopt;
  std::string_view rest = text.substr(10);
  if (!rest.empty()) {
    // A time follows a single ' ' or 'T'; "2024-01-01T" with nothing after it fails the length
    // check below.
    if (rest.front() != ' ' && rest.front() != 'T') return std::nullopt;
    rest.remove_prefix(1);
    if (rest.size() < 5 || rest[2] != ':') return std::nullopt;
    if (!readInt(rest.substr(0, 2), d.hour) || !readInt(rest.substr(3, 2), d.minute))
      return std::nullopt;
    rest.remove_prefix(5);
    if (!rest.empty()) {
      if (rest.size() < 3 || rest.front() != ':' || !readInt(rest.substr(1, 2), d.second))
        return std::nullopt;
      rest.remove_prefix(3);
      if (!rest.empty()) {
        // At least one digit must follow '.'.
        if (rest.front() != '.' || rest.size() < 2) return std::nullopt;
        // The first three digits are padded on the right: ".5" is read as 500 ms, and ".1234" as
        // 123, with later digits truncated.
        std::string digits(rest.substr(1, 3));
        while (digits.size() < 3) digits += '0';
        if (!readInt(digits, d.millisecond)) return std::nullopt;
        // Digits past the third are only checked to be digits.
        for (char c : rest.substr(1))
          if (c < '0' || c > '9') return std::nullopt;
      }
    }
  }
  // Ranges are checked only here, so a negative part that readInt accepts, such as a month of
  // "-1", is refused at this point.
  if (!d.valid()) return std::nullopt;
  return d;
}

std::string DateTime::toIsoString() const {
  char buffer[40];
  // Every part is zero-padded to its width; 40 bytes leave room for the whole form.
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year, month, day, hour,
                minute, second, millisecond);
  return buffer;
}

// Gives the type names that cannotConvert puts in its messages; a value outside the enumerators
// gives "Unknown".
const char* fieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::Unknown:
      return "Null";
    case FieldType::Text:
      return "UnicodeString";
    case FieldType::Integer:
      return "Int64";
    case FieldType::Float:
      return "Double";
    case FieldType::Currency:
      return "Currency";
    case FieldType::Boolean:
      return "Boolean";
    case FieldType::Date:
      return "Date";
    case FieldType::DateTime:
      return "Date";
  }
  return "Unknown";
}

FieldType Value::kind() const {
  // The indexes follow Value::Storage: 0 is monostate, then string, int64_t, double, Currency,
  // bool and DateTime. kind() never returns Date, because dates and date-times share one
  // alternative.
  switch (v_.index()) {
    case 1:
      return FieldType::Text;
    case 2:
      return FieldType::Integer;
    case 3:
      return FieldType::Float;
    case 4:
      return FieldType::Currency;
    case 5:
      return FieldType::Boolean;
    case 6:
      return FieldType::DateTime;
    default:
      return FieldType::Unknown;
  }
}

std::string Value::asText() const {
  switch (v_.index()) {
    case 0:
      return {};
    case 1:
      return std::get<std::string>(v_);
    case 2:
      return std::to_string(std::get<int64_t>(v_));
    case 3: {
      char buffer[64];
      // "%.15g" prints at most fifteen significant digits: 0.1 gives "0.1" and 1e20 gives "1e+20".
      std::snprintf(buffer, sizeof buffer, "%.15g", std::get<double>(v_));
      return buffer;
    }
    case 4: {
      // Trailing zeros of the fraction carry no meaning in text form.
      std::string s = std::get<Currency>(v_).toString();
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
      return s;
    }
    case 5:
      return std::get<bool>(v_) ? "True" : "False";
    default: {
      const DateTime& d = std::get<DateTime>(v_);
      std::string s = d.toIsoString();
      // A value at midnight prints as the date alone, e.g. "2024-03-01".
      if (d.hour == 0 && d.minute == 0 && d.second == 0 && d.millisecond == 0) s.resize(10);
      return s;
    }
  }
}

int64_t Value::asInteger() const {
  switch (v_.index()) {
    case 0:
      return 0;
    case 1: {
      const std::string_view s = trimmed(std::get<std::string>(v_));
      int64_t out = 0;
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
      if (ec == std::errc() && p == s.data() + s.size()) return out;
      // This covers text that from_chars refuses but that is still a whole amount: "12.0" and
      // "+12" give 12, while "12.5" throws.
      if (auto c = Currency::parse(s); c && c->units() % Currency::kScale == 0)
        return c->units() / Currency::kScale;
      cannotConvert(*this, "Int64");
    }
    case 2:
      return std::get<int64_t>(v_);
    case 3: {
      // std::round rounds halves away from zero. The bound is below 2^63, so the cast fits. NaN
      // fails the comparison and throws.
      const double d = std::round(std::get<double>(v_));
      if (!(std::abs(d) < 9.2e18)) cannotConvert(*this, "Int64");
      return static_cast<int64_t>(d);
    }
    case 4: {
      // Half away from zero, as a payroll office rounds.
      const int64_t u = std::get<Currency>(v_).units();
      // Division truncates toward zero, and the remainder is then rounded half away from zero:
      // 12.5 is 125000 units, so q = 12 and r = 5000, which gives 13; -12.5 gives -13, and
      // -12.4999 gives -12.
      const int64_t q = u / Currency::kScale, r = u % Currency::kScale;
      if (r >= Currency::kScale / 2) return q + 1;
      if (r <= -Currency::kScale / 2) return q - 1;
      return q;
    }
    case 5:
      return std::get<bool>(v_) ? 1 : 0;
    default:
      cannotConvert(*this, "Int64");
  }
}

double Value::asFloat() const {
  switch (v_.index()) {
    case 0:
      return 0;
    case 1: {
      const std::string s(trimmed(std::get<std::string>(v_)));
      char* end = nullptr;
      const double d = std::strtod(s.c_str(), &end);
      // strtod reads nothing from "" and leaves end at its start, which is also the end of the
      // empty string, so empty text must be refused explicitly.
      if (s.empty() || end != s.c_str() + s.size()) cannotConvert(*this, "Double");
      return d;
    }
    case 2:
      return static_cast<double>(std::get<int64_t>(v_));
    case 3:
      return std::get<double>(v_);
    case 4:
      return std::get<Currency>(v_).toDouble();
    case 5:
      return std::get<bool>(v_) ? 1 : 0;
    default:
      cannotConvert(*this, "Double");
  }
}

Currency Value::asCurrency() const {
  switch (v_.index()) {
    case 0:
      return {};
    case 1: {
      const std::string& s = std::get<std::string>(v_);
      Currency::InputProblem problem = Currency::InputProblem::None;
      // Text goes through the stricter typed-input reader. A refusal becomes InvalidAmountError,
      // carrying the reason and the text as given, rather than going through cannotConvert.
      if (auto c = Currency::parseInput(s, &problem)) return *c;
      using Reason = InvalidAmountError::Reason;
      throw InvalidAmountError(problem == Currency::InputProblem::TooManyDecimals
                                   ? Reason::TooManyDecimals
                               : problem == Currency::InputProblem::OutOfRange ? Reason::OutOfRange
                                                                               : Reason::NotANumber,
                               s);
    }
    case 2:
      // Whole numbers past the range throw std::overflow_error; doubles go through fromDouble,
      // which throws for NaN and infinities.
      return Currency::fromInteger(std::get<int64_t>(v_));
    case 3:
      return Currency::fromDouble(std::get<double>(v_));
    case 4:
      return std::get<Currency>(v_);
    case 5:
      return Currency::fromInteger(std::get<bool>(v_) ? 1 : 0);
    default:
      cannotConvert(*this, "Currency");
  }
}

bool Value::asBool() const {
  switch (v_.index()) {
    case 0:
      return false;
    case 1: {
      // The match ignores case and blanks: " TRUE " is true, "-1" is also true, and "yes" throws.
      std::string s(trimmed(std::get<std::string>(v_)));
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (s == "true" || s == "1" || s == "-1") return true;
      if (s == "false" || s == "0") return false;
      cannotConvert(*this, "Boolean");
    }
    case 2:
      return std::get<int64_t>(v_) != 0;
    case 3:
      return std::get<double>(v_) != 0;
    case 4:
      return std::get<Currency>(v_).units() != 0;
    case 5:
      return std::get<bool>(v_);
    default:
      cannotConvert(*this, "Boolean");
  }
}

DateTime Value::asDateTime() const {
  switch (v_.index()) {
    case 0:
      // Null gives a default-constructed DateTime, which carries the struct's default fields.
      return {};
    case 1:
      if (auto d = DateTime::parse(std::get<std::string>(v_))) return *d;
      cannotConvert(*this, "Date");
    case 6:
      return std::get<DateTime>(v_);
    default:
      cannotConvert(*this, "Date");
  }
}

Value Value::convertedTo(FieldType type) const {
  // Null returns before any conversion, so the as… methods' null defaults never apply here.
  if (isNull()) return {};
  switch (type) {
    case FieldType::Text:
      return asText();
    case FieldType::Integer:
      return asInteger();
    case FieldType::Float:
      return asFloat();
    case FieldType::Currency:
      return asCurrency();
    case FieldType::Boolean:
      return asBool();
    case FieldType::Date: {
      DateTime d = asDateTime();
      // A Date keeps only its calendar day; because the time is midnight, asText prints the date
      // alone.
      d.hour = d.minute = d.second = d.millisecond = 0;
      return d;
    }
    case FieldType::DateTime:
      return asDateTime();
    case FieldType::Unknown:
      return *this;
  }
  return *this;
}

}  // namespace data
