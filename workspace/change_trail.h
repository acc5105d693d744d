#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/query.h"

namespace workspace {

// The script a SQL Server installation runs to add the month-end tables.
inline constexpr const char* kMonthEndScript = "sqlserver_month_end.sql";

// Told where the database has not got the month-end tables yet.
std::string monthEndTablesMissingMessage();

// Whether the database holds the month state and change trail tables.
bool monthEndTablesPresent(data::Connection& connection);

// Who makes the changes of a session, as the trail records them.
struct ChangeAuthor {
  std::string login;
  std::string address;
};

// The action words the trail stores, as the history shows them.
namespace trail_action {
inline constexpr const char* kInsert = "เพิ่ม";
inline constexpr const char* kEdit = "แก้ไข";
inline constexpr const char* kDelete = "ลบ";
inline constexpr const char* kClose = "ปิดเดือน";
inline constexpr const char* kReopen = "เปิดเดือน";
}  // namespace trail_action

// One row of the trail. The group, month and person say whose history the
// row belongs to; detail lists what changed, one column a line.
struct TrailEntry {
  std::string table;
  std::string rowKey;
  std::string action;
  std::string groupdata;
  std::string month;
  std::string code;
  std::string detail;
};

// Writes the trail of one session's changes on its connection. Where the
// tables are missing nothing is written and the change goes on as before.
class ChangeTrail {
 public:
  ChangeTrail(data::Connection& connection, ChangeAuthor author, std::string groupdata);

  const ChangeAuthor& author() const { return author_; }
  const std::string& groupdata() const { return groupdata_; }

  // Whether the tables are there; asked again until they are found.
  bool available();
  // Writes one row now (in the caller's transaction when one is open);
  // false when the tables are missing.
  bool record(const TrailEntry& entry);

  // Records every insert, edit and delete the query writes, in the write's
  // own transaction: the row key, the person and month (the row's columns
  // code and montid where it has them) and the changed columns of the
  // query's written ones. Columns named in hidden are told as changed
  // without their values (a password).
  void watch(data::Query& query, std::vector<std::string> hidden = {});

 private:
  data::Connection* connection_;
  ChangeAuthor author_;
  std::string groupdata_;
  bool present_ = false;
};

// For a bulk insert of payment lines: records one trail row per line of the
// group's persons in the month whose id is above afterId, as inserted by the
// author. Call it inside the transaction that inserted them, so the trail
// stays with the lines. Returns the rows recorded; 0 (nothing written) where
// the tables are missing.
int64_t recordInsertedLines(data::Connection& connection, const ChangeAuthor& author,
                            const std::string& groupdata, const std::string& month,
                            int64_t afterId);

// A value as the trail shows it: amounts with two decimals, empty as "-".
std::string trailValueText(const data::Value& value);

}  // namespace workspace
