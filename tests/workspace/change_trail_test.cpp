// The change trail and the month state on every database provider: a
// watched list's writes leave their trail rows in the same transaction,
// months close and re-open per data group, lines inserted in bulk are
// recorded in the inserting transaction, and a database without the
// month-end tables writes lines as before.
#include <gtest/gtest.h>

#include "../data/database_fixture.h"
#include "data/errors.h"
#include "data/transaction.h"
#include "workspace/change_trail.h"
#include "workspace/month_state.h"

namespace {

using data::Value;
using testing_data::DatabaseTest;
using workspace::ChangeTrail;

// Runs once per database provider; SetUp makes employees and payment, and only tests that call
// addMonthEndTables get the month state and trail tables.
class ChangeTrailTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // A provider that is not available skips the test, and the tables are then not created.
    if (IsSkipped()) return;
    connection.executeScript(
        "CREATE TABLE employees (code nvarchar(6) NOT NULL PRIMARY KEY, "
        "groupdata nvarchar(5))");
    connection.executeScript(
        "CREATE TABLE payment (montid nvarchar(6), code nvarchar(6), "
        "lcode nvarchar(3) NOT NULL, money money, id " +
        context().identityKey() + ")");
    connection.executeScript(
        "INSERT INTO employees (code, groupdata) VALUES ('650001', '01'), ('660001', '02')");
  }
  void addMonthEndTables() {
    connection.executeScript(
        "CREATE TABLE monthstate (groupdata nvarchar(5) NOT NULL, montid nvarchar(6) NOT NULL, "
        "closed bit NOT NULL, changedBy nvarchar(20), changedAt datetime, reason "
        "nvarchar(200), PRIMARY KEY (groupdata, montid))");
    connection.executeScript("CREATE TABLE changetrail (id " + context().identityKey() +
                             ", changedAt datetime NOT NULL, login nvarchar(20), address "
                             "nvarchar(45), tablename nvarchar(20) NOT NULL, rowkey "
                             "nvarchar(40), action nvarchar(10) NOT NULL, groupdata nvarchar(5), "
                             "montid nvarchar(6), code nvarchar(6), detail nvarchar(4000))");
  }
  std::unique_ptr<data::Query> watchedLines(ChangeTrail& trail) {
    auto lines = query({"select * from payment order by id"});
    lines->setUpdateSpec({"payment", {"id"}, {"montid", "code", "lcode", "money"}, true, false});
    // The query is watched before it is opened and written, so each of its posts and removals
    // leaves a trail row.
    trail.watch(*lines);
    lines->open();
    return lines;
  }
  // The trail rows, oldest first: "action|key|login|address|group|month|code|detail".
  std::vector<std::string> trailRows() {
    auto result = connection.session().query(
        "SELECT action, rowkey, login, address, groupdata, montid, code, detail FROM "
        "changetrail ORDER BY id",
        {});
    std::vector<std::string> rows;
    for (const auto& row : result.rows) {
      std::string text;
      // Fields are joined with "|", with none before the first, so an empty field shows as two
      // bars side by side.
      for (size_t i = 0; i < row.size(); ++i) text += (i ? "|" : "") + row[i].asText();
      rows.push_back(text);
    }
    return rows;
  }
  int64_t count(const std::string& table) {
    return scalar("SELECT COUNT(*) FROM " + table).asInteger();
  }

  // This login and address appear in every trail row that the tests expect.
  workspace::ChangeAuthor author{"payroll1", "10.0.0.7"};
};

TEST_P(ChangeTrailTest, EachLineWriteLeavesItsOldAndNewValues) {
  addMonthEndTables();
  ChangeTrail trail(connection, author, "01");
  auto lines = watchedLines(trail);
  lines->append();
  lines->setValue("montid", "202207");
  lines->setValue("code", "650001");
  lines->setValue("lcode", "101");
  lines->setValue("money", Value(int64_t{28550}));
  lines->post();
  lines->edit();
  lines->setValue("lcode", "102");
  lines->setValue("money", Value(int64_t{3500}));
  lines->post();
  lines->remove();
  // An insert lists every field, id 1 included; an edit lists only changed fields as old → new; a
  // delete lists the last values; money prints as 28550 → "28,550.00".
  EXPECT_EQ(trailRows(),
            (std::vector<std::string>{
                "เพิ่ม|1|payroll1|10.0.0.7|01|202207|650001|montid: 202207\ncode: 650001\n"
                "lcode: 101\nmoney: 28,550.00\nid: 1",
                "แก้ไข|1|payroll1|10.0.0.7|01|202207|650001|lcode: 101 → 102\nmoney: 28,550.00 → "
                "3,500.00",
                "ลบ|1|payroll1|10.0.0.7|01|202207|650001|montid: 202207\ncode: 650001\n"
                "lcode: 102\nmoney: 3,500.00\nid: 1",
            }));
}

TEST_P(ChangeTrailTest, AWriteTheDatabaseRefusesLeavesNoTrailRow) {
  addMonthEndTables();
  ChangeTrail trail(connection, author, "01");
  auto lines = watchedLines(trail);
  lines->append();
  lines->setValue("code", "650001");  // lcode may not be null
  // lcode is NOT NULL, so the post throws, and neither the line nor a trail row is stored.
  EXPECT_THROW(lines->post(), data::DatabaseError);
  EXPECT_EQ(count("payment"), 0);
  EXPECT_EQ(count("changetrail"), 0);
}

TEST_P(ChangeTrailTest, MonthsCloseAndReopenPerGroupWithTheirTrail) {
  addMonthEndTables();
  ChangeTrail group01(connection, author, "01");
  EXPECT_FALSE(workspace::monthClosed(connection, "01", "202207"));
  // An empty string means success; a refusal returns its message.
  EXPECT_EQ(workspace::closeMonth(connection, group01, "202207"), "");
  struct Case {
    const char* group;
    const char* month;
    bool closed;
  };
  for (const Case& c :
       {Case{"01", "202207", true}, Case{"02", "202207", false}, Case{"01", "202206", false}}) {
    SCOPED_TRACE(std::string(c.group) + " " + c.month);
    EXPECT_EQ(workspace::monthClosed(connection, c.group, c.month), c.closed);
  }
  struct Refused {
    std::string reason;
    const char* message;
  };
  for (const Refused& r : {Refused{" ", "กรุณาระบุเหตุผลที่เปิดเดือน 07/2565 อีกครั้ง"},
                           Refused{std::string(201, 'x'), "เหตุผลที่เปิดเดือนยาวได้ไม่เกิน 200 ตัวอักษร"}}) {
    EXPECT_EQ(workspace::reopenMonth(connection, group01, "202207", r.reason), r.message);
  }
  EXPECT_TRUE(workspace::monthClosed(connection, "01", "202207"));
  EXPECT_EQ(workspace::reopenMonth(connection, group01, "202207", "ตกเบิก"), "");
  EXPECT_FALSE(workspace::monthClosed(connection, "01", "202207"));
  EXPECT_EQ(workspace::closeMonth(connection, group01, "202207"), "");
  EXPECT_TRUE(workspace::monthClosed(connection, "01", "202207"));
  // Month rows are keyed by "group,month", have no employee code, and a re-opening records its
  // reason.
  EXPECT_EQ(trailRows(),
            (std::vector<std::string>{
                "ปิดเดือน|01,202207|payroll1|10.0.0.7|01|202207||closed: 0 → 1",
                "เปิดเดือน|01,202207|payroll1|10.0.0.7|01|202207||closed: 1 → 0\nreason: ตกเบิก",
                "ปิดเดือน|01,202207|payroll1|10.0.0.7|01|202207||closed: 0 → 1",
            }));
}

TEST_P(ChangeTrailTest, BulkInsertedLinesAreRecordedInTheInsertingTransaction) {
  addMonthEndTables();
  connection.executeScript(
      "INSERT INTO payment (montid, code, lcode, money) VALUES ('202206', '650001', '101', 1)");
  // Lines with ids above this one are the ones inserted in the rounds below.
  const int64_t before = scalar("SELECT MAX(id) FROM payment").asInteger();
  // The first round's transaction is never committed, and the total of two trail rows expected
  // below shows that its rows do not last.
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "committed" : "rolled back");
    data::Transaction copy(connection);
    connection.executeScript(
        "INSERT INTO payment (montid, code, lcode, money) VALUES ('202207', '650001', '101', "
        "28550), ('202207', '650001', '201', 100.5), ('202207', '660001', '101', 9400)");
    // Of the three inserted lines only the two of 650001, in group 01, are recorded; 660001 is in
    // group 02.
    EXPECT_EQ(workspace::recordInsertedLines(connection, author, "01", "202207", before), 2);
    if (commit) copy.commit();
  }
  EXPECT_EQ(trailRows().size(), 2u);
  const std::string last = trailRows().back();
  EXPECT_EQ(last.substr(0, last.find("|")), "เพิ่ม");
  EXPECT_NE(last.find("|payroll1|10.0.0.7|01|202207|650001|montid: 202207\ncode: 650001\nlcode: "
                      "201\nmoney: 100.50"),
            std::string::npos)
      << last;
}

TEST_P(ChangeTrailTest, WithoutTheTablesLinesAreWrittenAndTheMonthFeaturesSaySo) {
  ChangeTrail trail(connection, author, "01");
  // Without the month-end tables the trail reports itself unavailable, and writes still succeed.
  EXPECT_FALSE(trail.available());
  auto lines = watchedLines(trail);
  lines->append();
  lines->setValue("montid", "202207");
  lines->setValue("code", "650001");
  lines->setValue("lcode", "101");
  lines->post();
  lines->edit();
  lines->setValue("money", Value(int64_t{5}));
  lines->post();
  // The stored money is compared as currency text with 5 converted the same way.
  EXPECT_EQ(scalar("SELECT money FROM payment").asCurrency().toString(),
            Value(int64_t{5}).convertedTo(data::FieldType::Currency).asCurrency().toString());
  EXPECT_FALSE(workspace::monthClosed(connection, "01", "202207"));
  const std::string missing = workspace::monthEndTablesMissingMessage();
  // The message names the script that creates the tables.
  EXPECT_NE(missing.find("sqlserver_month_end.sql"), std::string::npos);
  EXPECT_EQ(workspace::closeMonth(connection, trail, "202207"), missing);
  EXPECT_EQ(workspace::reopenMonth(connection, trail, "202207", "เหตุผล"), missing);
  // With no tables, no lines are recorded and 0 is returned.
  EXPECT_EQ(workspace::recordInsertedLines(connection, author, "01", "202207", 0), 0);
  // Once the tables are added the same trail finds them.
  addMonthEndTables();
  // The same trail object notices tables added after it was made.
  EXPECT_TRUE(trail.available());
}

// Each test above runs once for every provider, named by providerName.
INSTANTIATE_TEST_SUITE_P(Providers, ChangeTrailTest, testing_data::everyProvider(),
                         testing_data::providerName);

}  // namespace
