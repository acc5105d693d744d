/*
 * Checks the number and date formatting functions against expected text. The cases cover the
 * grid-totals pattern, replaced separators, a printf-style width and precision, and date patterns.
 * Every amount is parsed from text, so the values are exact.
 */
#include "data/format.h"

#include <gtest/gtest.h>

namespace {

using data::Currency;

// Parses the literal and dereferences the result with no check; the cases pass only literals that
// parse.
Currency money(const char* text) {
  return *Currency::parse(text);
}

// Rounding and signs: 999.999 rounds up to 1,000.00 and gains a new group, while -0.001 rounds to
// .00 and drops its sign. A zero integer part prints nothing before the point.
TEST(FormatFloat, TotalsPatternMatchesTheGridTotals) {
  struct Case {
    const char* amount;
    const char* shown;
  } cases[] = {
      {"1234.5", "1,234.50 "},
      {"0.5", ".50 "},
      {"0", ".00 "},
      {"-0.5", "-.50 "},
      {"-1234567.125", "-1,234,567.13 "},
      {"999.999", "1,000.00 "},
      {"100", "100.00 "},
      {"-0.001", ".00 "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(data::formatFloat("#,###.00 ", money(c.amount), data::FormatSettings{}), c.shown)
        << c.amount;
}

TEST(FormatFloat, UsesTheSeparatorsOfTheSettings) {
  data::FormatSettings german;
  german.thousandSeparator = ".";
  german.decimalSeparator = ",";
  EXPECT_EQ(data::formatFloat("#,###.00 ", money("1234.5"), german), "1.234,50 ");
}

// Rounding gives -15,000.26 from -15000.255, and the width 8 pads 5.00 to "    5.00".
TEST(FormatNumber, PrintfStylePatternOfTheSlip) {
  EXPECT_EQ(data::formatNumber("%2.2n", money("1234.5"), data::FormatSettings{}), "1,234.50");
  EXPECT_EQ(data::formatNumber("%2.2n", money("0"), data::FormatSettings{}), "0.00");
  EXPECT_EQ(data::formatNumber("%2.2n", money("-15000.255"), data::FormatSettings{}), "-15,000.26");
  EXPECT_EQ(data::formatNumber("%8.2n", money("5"), data::FormatSettings{}), "    5.00");
}

TEST(FormatDateTime, PatternsOfTheWorkspaceAndTheSlip) {
  const data::DateTime july = data::DateTime::date(2022, 7, 20);
  EXPECT_EQ(data::formatDateTime("yyyymm", july, data::FormatSettings{}), "202207");
  EXPECT_EQ(data::formatDateTime("MM/yyyy", july, data::FormatSettings{}), "07/2022");
  EXPECT_EQ(data::formatDateTime("yyyy", july, data::FormatSettings{}), "2022");
  EXPECT_EQ(data::formatDateTime("mmmm", data::DateTime::date(2022, 12, 1), data::FormatSettings{}),
            "ธันวาคม");
  EXPECT_EQ(data::formatDateTime("mmmm", data::DateTime::date(2024, 1, 31), data::FormatSettings{}),
            "มกราคม");
  // The "mm" after "hh" is read as minutes, and elsewhere as the month, which gives 05/07/2022
  // 09:03.
  EXPECT_EQ(data::formatDateTime("dd/mm/yyyy hh:mm", data::DateTime{2022, 7, 5, 9, 3, 0, 0},
                                 data::FormatSettings{}),
            "05/07/2022 09:03");
}

}  // namespace
