/*
 * Builds one month's bank salary transfers for one data group. A grouped query sums each person's
 * payment entries into income and deductions. The net is rounded to satang, and each person goes
 * either into the payees, with the account cut down to its digits, or into the left-out list with
 * the reasons joined into one text. The anonymous helpers handle null sums, rounding and digit
 * extraction.
 */
#include "workspace/salary_transfers.h"

#include "data/query.h"

namespace workspace {
namespace {

constexpr const char* kNothingToPay = "ยอดเงินได้สุทธิเป็นศูนย์หรือติดลบ ";
constexpr const char* kNoAccount = "ไม่มีเลขที่บัญชีธนาคาร";
constexpr const char* kBadAccount = "เลขที่บัญชีธนาคารไม่ครบ 10 หลัก: ";

data::Currency currencyOf(const data::Value& value) {
  // A null sum counts as zero.
  return value.isNull() ? data::Currency() : value.asCurrency();
}

// Satang, rounded half away from zero: the database keeps four decimals.
int64_t satangOf(const data::Currency& amount) {
  const int64_t units = amount.units();
  const int64_t perSatang = data::Currency::kScale / 100;
  // With a scale of 10000, perSatang is 100: 12345 units gives (12345+50)/100 = 123, and -12345
  // gives (-12345-50)/100 = -123.
  return (units + (units < 0 ? -perSatang : perSatang) / 2) / perSatang;
}

std::string digitsOf(const std::string& text) {
  std::string digits;
  for (char c : text) {
    // Spaces, dashes and any other non-digits are dropped.
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

}  // namespace

SalaryTransfers salaryTransfers(data::Connection& connection, const std::string& group,
                                const std::string& month, const data::FormatSettings& settings) {
  data::Query query(connection);
  // Sums are read as doubles (exact far beyond any person's pay): the
  // embedded database gives a computed column the type of its first value.
  query.setSql(
      {"SELECT E.code, E.name, E.banknumber,",
       "CAST(SUM(CASE WHEN (P.lcode - 100) < 100 THEN P.money ELSE 0 END) AS float) AS income,",
       "CAST(SUM(CASE WHEN (P.lcode - 100) > 100 THEN P.money ELSE 0 END) AS float) AS deduction",
       "FROM employees AS E", "INNER JOIN payment AS P", "ON P.code = E.code",
       "WHERE E.groupdata = :groupdata", "AND P.montid = :montid",
       "GROUP BY E.code, E.name, E.banknumber", "ORDER BY E.code"});
  query.params().setValue("groupdata", data::Value(group));
  query.params().setValue("montid", data::Value(month));
  query.open();

  SalaryTransfers transfers;
  // Rows arrive ordered by code, so both lists keep that order.
  for (int row = 0; row < query.recordCount(); ++row) {
    const std::string code = query.valueAt(row, 0).asText();
    const std::string name = query.valueAt(row, 1).asText();
    const std::string account = query.valueAt(row, 2).asText();
    const data::Currency net =
        currencyOf(query.valueAt(row, 3)) - currencyOf(query.valueAt(row, 4));
    const int64_t satang = satangOf(net);

    std::vector<std::string> reasons;
    // The amount and account checks are independent, so one person can collect both reasons.
    if (satang <= 0)
      reasons.push_back(kNothingToPay + data::formatFloat("#,##0.00", net, settings));
    // An empty or all-space account gets its own reason, apart from a malformed one.
    if (account.find_first_not_of(' ') == std::string::npos)
      reasons.push_back(kNoAccount);
    else if (!isTenDigitAccount(account))
      reasons.push_back(kBadAccount + account);

    if (reasons.empty()) {
      transfers.payees.push_back({code, name, digitsOf(account), satang});
      continue;
    }
    std::string why = reasons.front();
    // The first reason stands alone, and each later one is appended with the joining word.
    for (size_t i = 1; i < reasons.size(); ++i) why += " และ" + reasons[i];
    transfers.leftOut.push_back({code, name, why});
  }
  return transfers;
}

}  // namespace workspace
