/*
 * Checks Currency parsing, printing and overflow-checked arithmetic, along with Value's
 * conversions between text, integers, booleans, currency and dates. Refused conversions throw
 * ConversionError. The tests also cover which date forms DateTime::parse accepts.
 */
#include "data/value.h"

#include <gtest/gtest.h>

#include "data/errors.h"

namespace {

using data::Currency;
using data::DateTime;
using data::Value;

// Printing always shows four decimals, and spaces around the number are ignored. Parse returns
// empty for one unit past the top edge, an exponent, a stray letter or a second point.
TEST(Currency, ParsesAndPrintsExactlyAtTheEdgesOfTheMoneyRange) {
  struct Case {
    const char* text;
    const char* printed;
  } cases[] = {
      {"922337203685477.5807", "922337203685477.5807"},
      {"-922337203685477.5808", "-922337203685477.5808"},
      {"0.1", "0.1000"},
      {".5", "0.5000"},
      {"-0.00005", "-0.0001"},  // half away from zero at the fifth decimal
      {"12.34564", "12.3456"},
      {" 7 ", "7.0000"},
  };
  for (const auto& c : cases) {
    auto parsed = Currency::parse(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(parsed->toString(), c.printed) << c.text;
  }
  for (const char* bad : {"", "-", ".", "1e3", "12a", "922337203685477.5808", "1.2.3"})
    EXPECT_FALSE(Currency::parse(bad)) << bad;
}

TEST(Currency, ArithmeticIsExactAndRefusesOverflow) {
  Currency sum;
  for (int i = 0; i < 10; ++i) sum += *Currency::parse("0.1");
  EXPECT_EQ(sum, Currency::fromInteger(1));  // no binary drift
  const Currency max = *Currency::parse("922337203685477.5807");
  // One unit past the maximum, negating the lowest unit count and a huge double all throw
  // overflow_error rather than wrapping.
  EXPECT_THROW(max + Currency::fromUnits(1), std::overflow_error);
  EXPECT_THROW(-Currency::fromUnits(INT64_MIN), std::overflow_error);
  EXPECT_THROW(Currency::fromDouble(1e300), std::overflow_error);
  // fromDouble keeps four decimals, rounding 1234.56785 up to 1234.5679.
  EXPECT_EQ(Currency::fromDouble(1234.56785).toString(), "1234.5679");
}

TEST(Value, ConvertsProviderTextByTheFieldType) {
  EXPECT_EQ(Value("1500.2500").convertedTo(data::FieldType::Currency),
            Value(*Currency::parse("1500.25")));
  EXPECT_EQ(Value("1").convertedTo(data::FieldType::Boolean), Value(true));
  EXPECT_EQ(Value("0").asBool(), false);
  EXPECT_EQ(Value("2022-07-20 10:11:12").asDateTime(), (DateTime{2022, 7, 20, 10, 11, 12, 0}));
  EXPECT_EQ(Value(int64_t{42}).asCurrency(), Currency::fromInteger(42));
  // -2.5 becomes -3: halves round away from zero.
  EXPECT_EQ(Value(*Currency::parse("-2.5")).asInteger(), -3);
  // Unlike Currency::toString, asText drops trailing zeros.
  EXPECT_EQ(Value(*Currency::parse("1234.5")).asText(), "1234.5");
  EXPECT_TRUE(Value().convertedTo(data::FieldType::Currency).isNull());
}

TEST(Value, RefusesTextThatIsNotOfTheAskedKind) {
  EXPECT_THROW(Value("abc").asInteger(), data::ConversionError);
  EXPECT_THROW(Value("abc").asCurrency(), data::ConversionError);
  EXPECT_THROW(Value("yes").asBool(), data::ConversionError);
  EXPECT_THROW(Value("2022-13-01").asDateTime(), data::ConversionError);
  try {
    Value(true).asDateTime();
    FAIL();
  } catch (const data::ConversionError& e) {
    EXPECT_STREQ(e.what(), "Could not convert variant of type (Boolean) into type (Date)");
  }
}

TEST(DateTime, ParsesTheFormsDatabasesHandOver) {
  EXPECT_EQ(*DateTime::parse("2022-07-20"), DateTime::date(2022, 7, 20));
  // The fraction .5 is stored as 500 in the last member.
  EXPECT_EQ(*DateTime::parse("2024-02-29T23:59:58.5"), (DateTime{2024, 2, 29, 23, 59, 58, 500}));
  // 2023 is not a leap year, and the compact form without dashes is refused.
  EXPECT_FALSE(DateTime::parse("2023-02-29"));
  EXPECT_FALSE(DateTime::parse("20220720"));
  // 2022-07-20 was a Wednesday.
  EXPECT_EQ(DateTime::date(2022, 7, 20).dayOfWeek(), 3);
}

}  // namespace
