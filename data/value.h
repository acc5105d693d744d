#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace data {

// An exact amount with four decimal places, over the range of the database's
// money type. Arithmetic never rounds and throws std::overflow_error when a
// result leaves the range.
class Currency {
 public:
  static constexpr int64_t kScale = 10000;

  constexpr Currency() = default;
  static constexpr Currency fromUnits(int64_t units) { return Currency(units); }
  static Currency fromInteger(int64_t whole);
  // The amount a double stands for: its shortest decimal form, rounded half
  // away from zero to four places. A double holds about fifteen digits, so
  // the double nearest to either end of the range reads as that end. Throws
  // std::overflow_error outside the range and std::invalid_argument for NaN.
  static Currency fromDouble(double value);
  // Reads a database's text: "-1234.5", "12", ".5", "1e3" is refused; more
  // than four decimals round half away from zero. Empty or malformed text
  // gives nullopt.
  static std::optional<Currency> parse(std::string_view text);

  // Why typed text is not an amount.
  enum class InputProblem { None, NotANumber, TooManyDecimals, OutOfRange };
  // Reads an amount as a person types it: blanks around, a sign, digits with
  // thousands separators in their places ("1,500.50"), at most four
  // decimals, within the range. Nothing is rounded and nothing else is taken
  // for a number ("0x10", "1e3", "1,5,0"); `problem` says why when refused.
  static std::optional<Currency> parseInput(std::string_view text, InputProblem* problem = nullptr);

  static constexpr Currency max() { return Currency(INT64_MAX); }
  static constexpr Currency min() { return Currency(INT64_MIN); }

  constexpr int64_t units() const { return units_; }
  double toDouble() const;
  // Plain decimal text with four places and '.' as the point: "-1234.5000".
  std::string toString() const;

  Currency operator+(Currency other) const;
  Currency operator-(Currency other) const;
  Currency operator-() const;
  Currency& operator+=(Currency other) { return *this = *this + other; }
  Currency& operator-=(Currency other) { return *this = *this - other; }
  constexpr auto operator<=>(const Currency&) const = default;

 private:
  constexpr explicit Currency(int64_t units) : units_(units) {}
  int64_t units_ = 0;
};

// A calendar date with a time of day to the millisecond, no time zone.
struct DateTime {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;

  static DateTime date(int year, int month, int day) { return {year, month, day}; }
  // The host's local time now.
  static DateTime now();
  // Reads "yyyy-mm-dd", "yyyy-mm-dd hh:mm[:ss[.fff]]" and the 'T' form.
  static std::optional<DateTime> parse(std::string_view text);
  bool valid() const;
  // "yyyy-mm-dd hh:mm:ss.fff", the form databases take as text.
  std::string toIsoString() const;
  // Day of the week, 0 = Sunday.
  int dayOfWeek() const;

  auto operator<=>(const DateTime&) const = default;
};

enum class FieldType { Unknown, Text, Integer, Float, Currency, Boolean, Date, DateTime };

const char* fieldTypeName(FieldType type);

// One field value: null or a value of one of the field types. Conversions
// between kinds follow the field's declared type, never the provider's luck:
// a money column handed over as text is read back as Currency by asCurrency().
class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(std::string text) : v_(std::move(text)) {}
  Value(const char* text) : v_(std::string(text)) {}
  Value(std::string_view text) : v_(std::string(text)) {}
  Value(int value) : v_(int64_t{value}) {}
  Value(int64_t value) : v_(value) {}
  Value(double value) : v_(value) {}
  Value(Currency value) : v_(value) {}
  Value(bool value) : v_(value) {}
  Value(DateTime value) : v_(value) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  // The kind of value held: Unknown for null, DateTime for any date.
  FieldType kind() const;

  // Conversions; each throws ConversionError when the value cannot be read
  // as the asked kind. Null converts to "", 0, false and the zero date.
  std::string asText() const;
  int64_t asInteger() const;
  double asFloat() const;
  Currency asCurrency() const;
  bool asBool() const;
  DateTime asDateTime() const;

  // Converts to the given field type (null stays null).
  Value convertedTo(FieldType type) const;

  bool operator==(const Value& other) const = default;

  using Storage =
      std::variant<std::monostate, std::string, int64_t, double, Currency, bool, DateTime>;
  const Storage& storage() const { return v_; }

 private:
  Storage v_;
};

}  // namespace data
