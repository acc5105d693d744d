/*
 * Runs five checks over a data group's persons in one month, each a query whose rows become
 * findings of code, name and Thai problem text. eachRow binds the group and month and hands each
 * row to a reader that decides whether to add a finding. The findings are then stably sorted by
 * person code, so each person's findings keep the order the checks ran in.
 */
#include "workspace/pay_day_checks.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "data/format.h"
#include "data/query.h"

namespace workspace {
namespace {

constexpr const char* kNegativePay = "ยอดเงินได้สุทธิติดลบ ";
constexpr const char* kNoAccount = "มีรายการรับจ่ายแต่ไม่มีเลขที่บัญชีธนาคาร";
constexpr const char* kBadAccount = "เลขที่บัญชีธนาคารไม่ครบ 10 หลัก: ";
constexpr const char* kNoLines = "ไม่มีรายการรับจ่ายในเดือนนี้";
constexpr const char* kTwoLines = "มีรายการซ้ำ: ";
constexpr const char* kItemOff = "มีรายการที่ปิดสถานะแล้ว: ";

// Runs a statement for the group and month and hands each row to the reader.
void eachRow(data::Connection& connection, std::vector<std::string> statement,
             const std::string& group, const std::string& month,
             const std::function<void(data::Query&, int)>& read) {
  data::Query query(connection);
  query.setSql(std::move(statement));
  query.params().setValue("groupdata", data::Value(group));
  // The month is bound only when the statement declares that parameter.
  if (query.params().find("montid")) query.params().setValue("montid", data::Value(month));
  query.open();
  for (int row = 0; row < query.recordCount(); ++row) read(query, row);
}

std::string text(data::Query& query, int row, int column) {
  return query.valueAt(row, column).asText();
}

std::string amount(const data::Value& value, const data::FormatSettings& settings) {
  // A null amount is written as zero with thousands separators and two decimals.
  return data::formatFloat("#,##0.00", value.isNull() ? data::Currency() : value.asCurrency(),
                           settings);
}

// An item as the lists name it: its code and name.
std::string itemText(data::Query& query, int row, int codeColumn) {
  // The item name is read from the column right after the code; an empty name leaves the code
  // alone.
  const std::string name = text(query, row, codeColumn + 1);
  return text(query, row, codeColumn) + (name.empty() ? "" : " " + name);
}

}  // namespace

// Dashes are skipped and any other non-digit fails at once, so "123-456-7890" has 10 digits and
// passes, while "12345 67890" fails on the space.
bool isTenDigitAccount(const std::string& account) {
  int digits = 0;
  for (char c : account) {
    if (c == '-') continue;
    if (c < '0' || c > '9') return false;
    ++digits;
  }
  return digits == 10;
}

std::vector<PayDayFinding> payDayFindings(data::Connection& connection, const std::string& group,
                                          const std::string& month,
                                          const data::FormatSettings& settings) {
  std::vector<PayDayFinding> findings;
  // Sums are read as doubles (exact far beyond any person's pay): the
  // embedded database gives a computed column the type of its first value.
  const auto add = [&](data::Query& query, int row, std::string problem) {
    findings.push_back({text(query, row, 0), text(query, row, 1), std::move(problem)});
  };

  // Net pay per person: lcode 150 gives 50 and counts as income, lcode 250 gives 150 and counts as
  // deduction, and lcode 200 gives exactly 100 and counts in neither sum.
  eachRow(
      connection,
      {"SELECT E.code, E.name,",
       "CAST(SUM(CASE WHEN (P.lcode - 100) < 100 THEN P.money ELSE 0 END) AS float) AS income,",
       "CAST(SUM(CASE WHEN (P.lcode - 100) > 100 THEN P.money ELSE 0 END) AS float) AS deduction",
       "FROM employees AS E", "INNER JOIN payment AS P", "ON P.code = E.code",
       "WHERE E.groupdata = :groupdata", "AND P.montid = :montid", "GROUP BY E.code, E.name"},
      group, month, [&](data::Query& query, int row) {
        const data::Value income = query.valueAt(row, 2);
        const data::Value deduction = query.valueAt(row, 3);
        // A null sum counts as zero, and only a net below zero becomes a finding, with its amount.
        const data::Currency net = (income.isNull() ? data::Currency() : income.asCurrency()) -
                                   (deduction.isNull() ? data::Currency() : deduction.asCurrency());
        if (net < data::Currency())
          add(query, row, kNegativePay + amount(data::Value(net), settings));
      });

  eachRow(connection,
          {"SELECT E.code, E.name, E.banknumber", "FROM employees AS E",
           "WHERE E.groupdata = :groupdata",
           "AND EXISTS (SELECT 1 FROM payment AS P WHERE P.code = E.code AND P.montid = :montid)"},
          group, month, [&](data::Query& query, int row) {
            const std::string account = text(query, row, 2);
            // An empty or all-space account is reported as missing; any other account must pass
            // isTenDigitAccount.
            if (account.find_first_not_of(' ') == std::string::npos) {
              add(query, row, kNoAccount);
            } else if (!isTenDigitAccount(account)) {
              add(query, row, kBadAccount + account);
            }
          });

  // Persons of the group with no line at all in the month.
  eachRow(connection,
          {"SELECT E.code, E.name", "FROM employees AS E", "WHERE E.groupdata = :groupdata",
           "AND NOT EXISTS (SELECT 1 FROM payment AS P",
           "WHERE P.code = E.code AND P.montid = :montid)"},
          group, month, [&](data::Query& query, int row) { add(query, row, kNoLines); });

  // Groups a person's lines by item and reports items that appear more than once, with the count;
  // the left join still reports an item missing from datalist, with an empty name.
  eachRow(connection,
          {"SELECT E.code, E.name, P.lcode, D.lname, COUNT(*) AS linecount", "FROM employees AS E",
           "INNER JOIN payment AS P", "ON P.code = E.code", "LEFT OUTER JOIN datalist AS D",
           "ON P.lcode = D.lcode", "WHERE E.groupdata = :groupdata", "AND P.montid = :montid",
           "GROUP BY E.code, E.name, P.lcode, D.lname", "HAVING COUNT(*) > 1"},
          group, month, [&](data::Query& query, int row) {
            add(query, row,
                kTwoLines + itemText(query, row, 2) + " " + text(query, row, 4) + " รายการ");
          });

  // One finding per line of an item whose cstat is 0, with the line's amount; lines of items
  // missing from datalist are not reported here.
  eachRow(connection,
          {"SELECT E.code, E.name, P.lcode, D.lname, P.money", "FROM employees AS E",
           "INNER JOIN payment AS P", "ON P.code = E.code", "INNER JOIN datalist AS D",
           "ON P.lcode = D.lcode", "WHERE E.groupdata = :groupdata", "AND P.montid = :montid",
           "AND D.cstat = 0"},
          group, month, [&](data::Query& query, int row) {
            add(query, row,
                kItemOff + itemText(query, row, 2) + " " + amount(query.valueAt(row, 4), settings));
          });

  // By person, each person's findings in the order the checks ran.
  std::stable_sort(findings.begin(), findings.end(),
                   [](const PayDayFinding& a, const PayDayFinding& b) { return a.code < b.code; });
  return findings;
}

}  // namespace workspace
