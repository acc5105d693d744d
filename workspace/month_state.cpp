/*
 * Keeps a closed flag for each data group and month in the monthstate table and formats month keys
 * for the month bar. storedState reads the flag; monthClosed and closedMonthRefusal let writers
 * refuse changes to a closed month, and they treat a missing table as an open month. closeMonth
 * and reopenMonth first check the tables, the current state and the reason, and answer with a Thai
 * refusal or an empty string. Only when every check passes does storeState update or insert the
 * row and record its trail entry, with one commit at the end.
 */
#include "workspace/month_state.h"

#include "data/errors.h"
#include "data/transaction.h"
#include "workspace/line_rules.h"

namespace workspace {
namespace {

// The closed flag of the group's month; nothing when the month has no row.
std::optional<bool> storedState(data::Connection& connection, const std::string& groupdata,
                                const std::string& monthKey) {
  // No row, or a null flag, gives nullopt, and every caller reads that as an open month.
  const data::ResultSet found =
      connection.session().query("SELECT closed FROM monthstate WHERE groupdata = ? AND montid = ?",
                                 {data::Value(groupdata), data::Value(monthKey)});
  if (found.rows.empty() || found.rows[0][0].isNull()) return std::nullopt;
  // The stored value is converted to a boolean whatever type the column comes back as.
  return found.rows[0][0].convertedTo(data::FieldType::Boolean).asBool();
}

// The reason column's width in characters.
constexpr size_t kReasonWidth = 200;

// Counts UTF-8 code points by skipping continuation bytes (those of the form 10xxxxxx), so a Thai
// letter of three bytes counts as one character against the column width.
size_t characters(const std::string& text) {
  size_t count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

// Strips spaces, tabs, CR and LF from both ends; text made only of these becomes empty, which
// reopenMonth refuses as no reason given.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Writes the month's new state and its trail row together.
void storeState(data::Connection& connection, ChangeTrail& trail, const std::string& monthKey,
                bool closed, const std::string& reason, bool hasRow) {
  // The commit is the last step, after both the state write and the trail record.
  data::Transaction transaction(connection);
  const data::Value at(data::DateTime::now());
  // An empty reason is stored as null; a close passes an empty reason.
  const data::Value reasonValue = reason.empty() ? data::Value() : data::Value(reason);
  // hasRow chooses between updating the existing row and inserting the first one for this group
  // and month.
  if (hasRow) {
    connection.session().execute(
        "UPDATE monthstate SET closed = ?, changedBy = ?, changedAt = ?, reason = ? "
        "WHERE groupdata = ? AND montid = ?",
        {data::Value(closed), data::Value(trail.author().login), at, reasonValue,
         data::Value(trail.groupdata()), data::Value(monthKey)});
  } else {
    connection.session().execute(
        "INSERT INTO monthstate (groupdata, montid, closed, changedBy, changedAt, reason) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        {data::Value(trail.groupdata()), data::Value(monthKey), data::Value(closed),
         data::Value(trail.author().login), at, reasonValue});
  }
  TrailEntry entry;
  entry.table = "monthstate";
  entry.rowKey = trail.groupdata() + "," + monthKey;
  entry.action = closed ? trail_action::kClose : trail_action::kReopen;
  entry.groupdata = trail.groupdata();
  entry.month = monthKey;
  // The detail records the change of the flag; callers refuse a close of a closed month and a
  // reopen of an open one.
  entry.detail = "closed: " + std::string(closed ? "0 → 1" : "1 → 0");
  if (!reason.empty()) entry.detail += "\nreason: " + reason;
  trail.record(entry);
  transaction.commit();
}

}  // namespace

std::string monthBarText(const std::string& monthKey) {
  // Month digits first, then the year plus 543 for the Buddhist era; text that is not a month key
  // comes back as it is.
  if (!isMonthKey(monthKey)) return monthKey;
  return monthKey.substr(4, 2) + "/" + std::to_string(std::stoi(monthKey.substr(0, 4)) + 543);
}

bool monthClosed(data::Connection& connection, const std::string& groupdata,
                 const std::string& monthKey) {
  try {
    return storedState(connection, groupdata, monthKey).value_or(false);
  } catch (const data::DatabaseError&) {
    // Without the table no month was ever closed; a database that cannot be
    // reached says so at the write itself.
    return false;
  }
}

std::string closedMonthMessage(const std::string& monthKey) {
  return "เดือน " + monthBarText(monthKey) +
         " ปิดแล้ว ไม่สามารถเพิ่ม แก้ไข หรือลบรายการของเดือนนี้ได้ (ต้องเปิดเดือนก่อน)";
}

std::string closedMonthRefusal(data::Connection& connection, const std::string& groupdata,
                               const std::string& monthKey) {
  return monthClosed(connection, groupdata, monthKey) ? closedMonthMessage(monthKey) : "";
}

std::string closeMonth(data::Connection& connection, ChangeTrail& trail,
                       const std::string& monthKey) {
  // Without the month-end tables there is nowhere to keep the state or its trail row, so nothing
  // is written.
  if (!trail.available()) return monthEndTablesMissingMessage();
  const std::optional<bool> state = storedState(connection, trail.groupdata(), monthKey);
  // A month with no row counts as open, and closing it inserts its first row.
  if (state.value_or(false)) return "เดือน " + monthBarText(monthKey) + " ปิดอยู่แล้ว";
  storeState(connection, trail, monthKey, true, "", state.has_value());
  return {};
}

std::string reopenMonth(data::Connection& connection, ChangeTrail& trail,
                        const std::string& monthKey, const std::string& reason) {
  if (!trail.available()) return monthEndTablesMissingMessage();
  const std::optional<bool> state = storedState(connection, trail.groupdata(), monthKey);
  // Only a closed month can be reopened, and a closed month has a row, so storeState is told to
  // update.
  if (!state.value_or(false)) return "เดือน " + monthBarText(monthKey) + " ยังไม่ได้ปิด";
  const std::string why = trimmed(reason);
  if (why.empty()) return "กรุณาระบุเหตุผลที่เปิดเดือน " + monthBarText(monthKey) + " อีกครั้ง";
  // The limit counts characters, not bytes, against kReasonWidth, so a reason of 200 Thai letters
  // passes.
  if (characters(why) > kReasonWidth)
    return "เหตุผลที่เปิดเดือนยาวได้ไม่เกิน " + std::to_string(kReasonWidth) + " ตัวอักษร";
  storeState(connection, trail, monthKey, false, why, true);
  return {};
}

}  // namespace workspace
