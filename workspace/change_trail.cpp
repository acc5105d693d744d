/*
 * Writes an audit trail of row changes into the changetrail table. ChangeTrail looks for the
 * month-end tables before writing and stops looking once they are found. record stores one entry;
 * watch hooks a query so that each row it writes becomes an entry; recordInsertedLines records
 * payment lines inserted in bulk. describe and trailValueText put the changed values into the
 * entry's detail in one fixed form, whatever session wrote them.
 */
#include "workspace/change_trail.h"

#include <utility>

#include "data/errors.h"
#include "data/format.h"
#include "workspace/line_rules.h"

namespace workspace {
namespace {

// Widths of the trail's text columns: a longer text is cut rather than let
// the change it records fail.
constexpr size_t kLoginWidth = 20;
constexpr size_t kAddressWidth = 45;
constexpr size_t kRowKeyWidth = 40;
constexpr size_t kDetailWidth = 4000;

// Cuts a UTF-8 text to at most the number of characters.
std::string cut(const std::string& text, size_t characters) {
  // Only bytes that start a character are counted, so a three-byte Thai character counts once and
  // is never split: cut("abcdef", 4) gives "abcd".
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (count++ == characters) return text.substr(0, i);
  }
  return text;
}

data::Value textOrNull(const std::string& text) {
  return text.empty() ? data::Value() : data::Value(text);
}

bool named(const std::vector<std::string>& names, const std::string& name) {
  for (const auto& candidate : names)
    if (sameName(candidate, name)) return true;
  return false;
}

std::string valueOf(const data::Dataset& dataset, const std::vector<data::Value>& row,
                    const char* field) {
  const int index = dataset.fieldIndex(field);
  // A field the dataset lacks, a row too short for it, or a null value all give an empty text,
  // which record later stores as NULL.
  if (index < 0 || index >= static_cast<int>(row.size()) || row[index].isNull()) return {};
  return row[index].asText();
}

// The changed columns, one a line: "column: old → new" for an edit, the
// values held for an insert or a delete.
std::string describe(const data::Query& query, const data::RowWrite& write,
                     const std::vector<std::string>& hidden) {
  const data::UpdateSpec& spec = query.updateSpec();
  std::string detail;
  for (int i = 0; i < query.fieldCount(); ++i) {
    const std::string& field = query.fieldDef(i).name;
    // Only the fields the update spec writes or keys on are described; the query's other columns
    // are left out.
    if (!named(spec.writableFields, field) && !named(spec.keyFields, field)) continue;
    const size_t at = static_cast<size_t>(i);
    const data::Value before = at < write.before.size() ? write.before[at] : data::Value();
    const data::Value after = at < write.after.size() ? write.after[at] : data::Value();
    // A hidden field's values never enter the trail: a fixed placeholder stands for them.
    const bool secret = named(hidden, field);
    std::string line;
    switch (write.kind) {
      case data::RowWriteKind::Insert:
        if (after.isNull()) continue;
        line = secret ? "(ตั้งค่า)" : trailValueText(after);
        break;
      case data::RowWriteKind::Delete:
        if (before.isNull()) continue;
        line = secret ? "(มีค่า)" : trailValueText(before);
        break;
      case data::RowWriteKind::Update:
        // Unchanged fields are skipped, so an edit that only turns lname from A to B gives the
        // single line "lname: A → B".
        if (before == after) continue;
        line = secret ? "(เปลี่ยน)" : trailValueText(before) + " → " + trailValueText(after);
        break;
    }
    if (!detail.empty()) detail += "\n";
    detail += field + ": " + line;
  }
  return detail;
}

const char* actionOf(data::RowWriteKind kind) {
  switch (kind) {
    case data::RowWriteKind::Insert:
      return trail_action::kInsert;
    case data::RowWriteKind::Update:
      return trail_action::kEdit;
    case data::RowWriteKind::Delete:
      // Delete, and any kind not listed, fall through to the delete action.
      break;
  }
  return trail_action::kDelete;
}

}  // namespace

std::string monthEndTablesMissingMessage() {
  return std::string(
             "ฐานข้อมูลยังไม่มีตารางสำหรับปิดเดือนและประวัติการแก้ไข "
             "กรุณาให้ผู้ดูแลระบบรันสคริปต์ ") +
         kMonthEndScript + " ก่อน";
}

bool monthEndTablesPresent(data::Connection& connection) {
  try {
    // The queries read no rows; any database error they raise, a missing table among them, counts
    // as the tables being absent.
    connection.session().query("SELECT COUNT(*) FROM monthstate WHERE 1 = 0", {});
    connection.session().query("SELECT COUNT(*) FROM changetrail WHERE 1 = 0", {});
    return true;
  } catch (const data::DatabaseError&) {
    return false;
  }
}

std::string trailValueText(const data::Value& value) {
  // A null shows as a dash, so a value set or cleared still shows on its line.
  if (value.isNull()) return "-";
  // The trail is stored: it is written in one fixed form, whatever the
  // settings of the session that made the change.
  if (value.kind() == data::FieldType::Currency)
    return data::formatFloat("#,##0.00", value.asCurrency(), data::FormatSettings{});
  return value.asText();
}

ChangeTrail::ChangeTrail(data::Connection& connection, ChangeAuthor author, std::string groupdata)
    : connection_(&connection), author_(std::move(author)), groupdata_(std::move(groupdata)) {}

bool ChangeTrail::available() {
  // Only a positive answer is kept: while the tables are missing, each call looks again, so tables
  // made later are picked up.
  if (!present_) present_ = monthEndTablesPresent(*connection_);
  return present_;
}

bool ChangeTrail::record(const TrailEntry& entry) {
  if (!available()) return false;
  // Login, address, row key and detail are cut to their column widths, and every empty text goes
  // in as NULL; a failed insert is not caught here.
  connection_->session().execute(
      "INSERT INTO changetrail (changedAt, login, address, tablename, rowkey, action, groupdata, "
      "montid, code, detail) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {data::Value(data::DateTime::now()), textOrNull(cut(author_.login, kLoginWidth)),
       textOrNull(cut(author_.address, kAddressWidth)), data::Value(entry.table),
       textOrNull(cut(entry.rowKey, kRowKeyWidth)), data::Value(entry.action),
       textOrNull(entry.groupdata), textOrNull(entry.month), textOrNull(entry.code),
       textOrNull(cut(entry.detail, kDetailWidth))});
  return true;
}

void ChangeTrail::watch(data::Query& query, std::vector<std::string> hidden) {
  data::Query* watched = &query;
  // The handler replaces any earlier duringWrite handler. It keeps pointers to this trail and the
  // query, so both must outlive every write the query makes.
  query.events.duringWrite = [this, watched, hidden = std::move(hidden)](
                                 data::Dataset&, const data::RowWrite& write) {
    if (!available()) return;
    // A deleted row only has its old values; an inserted or edited one is keyed by its new ones.
    const std::vector<data::Value>& row =
        write.kind == data::RowWriteKind::Delete ? write.before : write.after;
    TrailEntry entry;
    entry.table = watched->updateSpec().table;
    // Key values are joined with commas: keys montid and code holding A1 and 7 give the row key
    // "A1,7".
    for (const auto& key : watched->updateSpec().keyFields) {
      if (!entry.rowKey.empty()) entry.rowKey += ",";
      entry.rowKey += valueOf(*watched, row, key.c_str());
    }
    entry.action = actionOf(write.kind);
    entry.groupdata = valueOf(*watched, row, "groupdata");
    // A row without its own groupdata is filed under the trail's group.
    if (entry.groupdata.empty()) entry.groupdata = groupdata_;
    entry.month = valueOf(*watched, row, "montid");
    entry.code = valueOf(*watched, row, "code");
    entry.detail = describe(*watched, write, hidden);
    record(entry);
  };
}

int64_t recordInsertedLines(data::Connection& connection, const ChangeAuthor& author,
                            const std::string& groupdata, const std::string& month,
                            int64_t afterId) {
  ChangeTrail trail(connection, author, groupdata);
  if (!trail.available()) return 0;
  // Only lines with ids above afterId are read, so noting the highest id before a bulk insert lets
  // just the new lines be recorded.
  const data::ResultSet lines = connection.session().query(
      "SELECT P.id, P.code, P.lcode, P.money FROM payment AS P "
      "INNER JOIN employees AS E ON P.code = E.code "
      "WHERE P.montid = ? AND P.id > ? AND E.groupdata = ? ORDER BY P.id",
      {data::Value(month), data::Value(afterId), data::Value(groupdata)});
  for (const auto& line : lines.rows) {
    TrailEntry entry;
    entry.table = "payment";
    entry.rowKey = line[0].asText();
    entry.action = trail_action::kInsert;
    entry.groupdata = groupdata;
    entry.month = month;
    entry.code = line[1].asText();
    entry.detail = "montid: " + month + "\ncode: " + trailValueText(line[1]) +
                   "\nlcode: " + trailValueText(line[2]) +
                   "\nmoney: " + trailValueText(line[3].convertedTo(data::FieldType::Currency));
    trail.record(entry);
  }
  // Returns how many lines were read and recorded; it is zero too when the trail tables are
  // missing.
  return static_cast<int64_t>(lines.rows.size());
}

}  // namespace workspace
