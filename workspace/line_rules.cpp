/*
 * Shared rules for every list of payment lines. They check a line's month key, stop an operation
 * by showing a message and throwing data::Abort, count rows with a one-off query, and compare
 * field names without regard to case. They guard a lines list against an unsaved master and a
 * closed month, and give each list the same write spec, grid look and totals row. The totals work
 * in two steps: addToLinesTotal adds each row's amount to the money column's auxValue, and
 * linesTotalText turns it into text and then empties it.
 */
#include "workspace/line_rules.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "data/errors.h"
#include "web/message_box.h"
#include "workspace/amount_total.h"

namespace workspace {

// "202207" gives year 2022 and month 7 and passes. "256507" fails because 2565 is not below 2400.
// "202213" fails on the month, and "2022-7" fails on length.
bool isMonthKey(std::string_view text) {
  if (text.size() != 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  // stoi cannot throw here, because all six characters were checked to be digits.
  const int year = std::stoi(std::string(text.substr(0, 4)));
  const int month = (text[4] - '0') * 10 + (text[5] - '0');
  // A Buddhist-era year (2565 for 2022) would file the line under a month
  // no list ever shows.
  return year >= 1900 && year < 2400 && month >= 1 && month <= 12;
}

void refuse(const std::string& message) {
  web::MessageDlg(message, web::mtInformation, {web::mbOK});
  throw data::Abort();
}

int64_t countOf(data::Connection& connection, std::vector<std::string> statement,
                std::initializer_list<std::pair<const char*, data::Value>> params) {
  data::Query query(connection);
  query.setSql(std::move(statement));
  for (const auto& [name, value] : params) query.params().setValue(name, value);
  query.open();
  // The first column of the first row is taken whatever its name. The local query is closed before
  // it goes out of scope.
  const int64_t count = query.isEmpty() ? 0 : query.value(0).asInteger();
  query.close();
  return count;
}

bool sameName(std::string_view a, std::string_view b) {
  // Only ASCII letters are folded, byte by byte. Other bytes, such as those of Thai text, must
  // match exactly.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

void refuseWhileMasterUnsaved(const data::Query& lines, const char* message) {
  if (lines.masterKeyPending()) refuse(message);
}

void refuseIfMonthLocked(const MonthLock& monthLock, const std::string& month) {
  if (!monthLock) return;
  if (const std::string refusal = monthLock(month); !refusal.empty()) refuse(refusal);
}

void guardLinesAgainstUnsavedMaster(data::Query& lines, const char* message,
                                    std::function<void()> beforeInsert, MonthLock monthLock) {
  data::Query* list = &lines;
  // The dataset's pointer is captured for use inside the events, so the list must outlive them. On
  // insert, the order matters: beforeInsert may search and so change :montid, and the lock check
  // then reads the month the new line will take.
  lines.events.beforeInsert = [list, message, beforeInsert = std::move(beforeInsert),
                               monthLock](data::Dataset&) {
    refuseWhileMasterUnsaved(*list, message);
    beforeInsert();
    // The new line takes the month the list shows once beforeInsert is done.
    refuseIfMonthLocked(monthLock, list->params().value("montid").asText());
  };
  lines.events.beforeEdit = [list, message, monthLock](data::Dataset&) {
    refuseWhileMasterUnsaved(*list, message);
    // Editing and deleting are judged by the month the line was saved with, not one typed into it
    // since. checkLine covers a newly typed month when the line is posted.
    refuseIfMonthLocked(monthLock, list->savedValue("montid").asText());
  };
  lines.events.beforeRefresh = [list, message](data::Dataset&) {
    refuseWhileMasterUnsaved(*list, message);
  };
  lines.events.beforeDelete = [list, message, monthLock](data::Dataset&,
                                                         data::ProceedDelete proceed) {
    refuseWhileMasterUnsaved(*list, message);
    refuseIfMonthLocked(monthLock, list->savedValue("montid").asText());
    // This is reached only when neither check refused, because refuse throws first.
    proceed();
  };
}

data::UpdateSpec paymentWriteSpec() {
  data::UpdateSpec writes;
  writes.table = "payment";
  writes.keyFields = {"id"};
  writes.writableFields = {"montid", "code", "lcode", "money"};
  writes.identityKey = true;
  // The database assigns id. Re-reading after insert brings back the joined item names, which are
  // not written.
  writes.refreshAfterInsert = true;
  return writes;
}

void styleLinesGrid(web::DBGrid& grid) {
  grid.setEditing(true);
  grid.setRowEditor(true);
  grid.setIndicator(true);
  grid.setColumnResize(true);
  grid.setColumnLines(true);
  grid.setRowLines(true);
  grid.setRowSelect(true);
  grid.setRowNumbers(true);
  grid.setLoadMask("Loading data...");
  grid.setSummaryRow(true);
}

void addToLinesTotal(web::GridColumn& column, const data::Value& amount) {
  if (!sameName(column.fieldName, "money")) return;
  addToAmountTotal(column.auxValue, amount);
}

void linesTotalText(web::GridColumn& column, web::CellAttribs& attribs, std::string& result,
                    std::string_view labelField, const char* label,
                    const data::FormatSettings& settings) {
  if (sameName(column.fieldName, labelField)) {
    result = label;
    attribs.font = {web::colors::kGreen, 0, true};
  } else if (sameName(column.fieldName, "money")) {
    result = amountTotalText(column.auxValue, settings);
    attribs.font = {web::colors::kNavy, 11, true};
  }
  // This runs for every column of the totals row, so the next round of rows starts from empty.
  column.auxValue = data::Value();
}

}  // namespace workspace
