// The copy of a month's lines and the checks before pay day, on the database
// alone: once for every provider.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "database_fixture.h"
#include "workspace/month_copy.h"
#include "workspace/pay_day_checks.h"

namespace {

using testing_data::DatabaseTest;
using workspace::MonthCopy;
using workspace::MonthCopyRequest;

// The tables the copy and the checks read, with the types of the database's
// own schema; ids numbered by the database.
void createTables(data::Connection& connection, const testing_data::TestContext& context) {
  // Codes are the primary key, so a second person with the same code fails at insert.
  connection.executeScript(
      "CREATE TABLE employees (code nvarchar(6) NOT NULL PRIMARY KEY, name nvarchar(50), "
      "banknumber nvarchar(15), groupdata nvarchar(5))");
  // The id column's type comes from the provider through identityKey, so each database numbers
  // lines itself. The recording hook tested below selects copied lines by ids above the last one.
  connection.executeScript(
      "CREATE TABLE payment (montid nvarchar(6), code nvarchar(6), "
      "lcode nvarchar(3), lname nvarchar(15), money money, id " +
      context.identityKey() + ", insertBy nvarchar(10))");
  // cstat is a required bit, and items with 0 are offered and reported as switched off.
  connection.executeScript(
      "CREATE TABLE datalist (lcode nvarchar(3) NOT NULL PRIMARY KEY, lname nvarchar(250), "
      "cstat bit NOT NULL)");
}

class MonthCopyTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // When the base SetUp has skipped the test, no tables are created.
    if (IsSkipped()) return;
    createTables(connection, context());
    // Two persons of group 01 and one of group 02; the bank numbers are written both with and
    // without dashes.
    connection.executeScript(
        "INSERT INTO employees (code, name, banknumber, groupdata) VALUES "
        "('650001', 'A one', '981-2-34501-1', '01'), ('650002', 'A two', '9812345029', '01'), "
        "('660001', 'B one', '981-3-45601-2', '02')");
    // 050 is the only item switched off.
    connection.executeScript(
        "INSERT INTO datalist (lcode, lname, cstat) VALUES ('050', 'back pay', 0), "
        "('101', 'salary', 1), ('102', 'position', 1), ('201', 'tax', 1)");
    // June: the lines to carry forward; 660001 is of the other group.
    connection.executeScript(
        "INSERT INTO payment (montid, code, lcode, money) VALUES "
        "('202206', '650001', '101', 28550), ('202206', '650001', '102', 3500), "
        "('202206', '650001', '201', 1245.5), ('202206', '650001', '050', 1200), "
        "('202206', '650002', '101', 24300), ('202206', '650002', '201', 610.25), "
        "('202206', '660001', '101', 9400), ('202206', '660001', '201', 470), "
        "('202205', '650002', '102', 999)");
  }

  // All values are bound as text, the amount included, so the database converts it into money.
  void insertLine(const char* month, const char* code, const char* lcode, const char* money) {
    connection.session().execute(
        "INSERT INTO payment (montid, code, lcode, money) VALUES (?, ?, ?, ?)",
        {data::Value(month), data::Value(code), data::Value(lcode), data::Value(money)});
  }

  // The lines of a month, "code lcode amount" each, in order.
  std::vector<std::string> linesOf(const char* month) {
    // Ordering on every column keeps the list in a fixed order for equality checks. Amounts print
    // with four decimals, so 28550 becomes "28550.0000".
    const data::ResultSet result = connection.session().query(
        "SELECT code, lcode, money FROM payment WHERE montid = ? ORDER BY code, lcode, money",
        {data::Value(month)});
    std::vector<std::string> lines;
    for (const auto& row : result.rows)
      lines.push_back(row[0].asText() + " " + row[1].asText() + " " +
                      row[2].asCurrency().toString());
    return lines;
  }

  // Group 01, from 202206 into 202207, with the given items ticked.
  static MonthCopyRequest juneIntoJuly(std::vector<std::string> items) {
    return {"01", "202206", "202207", std::move(items)};
  }
};

TEST_P(MonthCopyTest, CopiesOnlyWhereThePersonHasNoLineOfTheItemYet) {
  struct TargetLine {
    const char* code;
    const char* lcode;
    const char* money;
  };
  struct Case {
    const char* what;
    std::vector<TargetLine> already;
    std::vector<std::string> ticked;
    int64_t copied;
    int64_t skipped;
    std::vector<std::string> july;
  };
  const std::vector<std::string> everyItem = {"050", "101", "102", "201"};
  // In the first case, group 01's June lines for the ticked items are 101, 102 and 201 of 650001
  // and 101 and 201 of 650002: 5 copied. In the second case all six June lines are candidates, and
  // two already exist in July, so 4 are copied and 2 skipped.
  const Case cases[] = {
      {"an empty month takes every ticked line of the group",
       {},
       {"101", "102", "201"},
       5,
       0,
       {"650001 101 28550.0000", "650001 102 3500.0000", "650001 201 1245.5000",
        "650002 101 24300.0000", "650002 201 610.2500"}},
      {"a line already there keeps its amount and is not doubled",
       {{"650001", "101", "30000"}, {"650002", "201", "0"}},
       everyItem,
       4,
       2,
       {"650001 050 1200.0000", "650001 101 30000.0000", "650001 102 3500.0000",
        "650001 201 1245.5000", "650002 101 24300.0000", "650002 201 0.0000"}},
      {"an unticked item is neither copied nor counted as skipped",
       {{"650002", "101", "1"}},
       {"101", "201"},
       3,
       1,
       {"650001 101 28550.0000", "650001 201 1245.5000", "650002 101 1.0000",
        "650002 201 610.2500"}},
      {"another item of the person in the target month does not stop the copy",
       {{"650001", "102", "100"}},
       {"201"},
       2,
       0,
       {"650001 102 100.0000", "650001 201 1245.5000", "650002 201 610.2500"}},
  };
  // Third case: ticking 101 and 201 gives four candidates, and 650002's 101 exists, so 3 are
  // copied and 1 skipped. Fourth case: 201 alone copies 2, since 650001's July 102 is a different
  // item.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The target month is cleared, so each case starts only from its own existing lines.
    connection.executeScript("DELETE FROM payment WHERE montid = '202207'");
    for (const TargetLine& line : c.already)
      insertLine("202207", line.code, line.lcode, line.money);
    MonthCopy copy(connection);
    const workspace::MonthCopyOutcome outcome = copy.copy(juneIntoJuly(c.ticked));
    // copied counts lines written. skipped counts ticked source lines whose person already has
    // that item in the target month.
    EXPECT_EQ(outcome.copied, c.copied);
    EXPECT_EQ(outcome.skipped, c.skipped);
    EXPECT_EQ(linesOf("202207"), c.july);
  }
}

// The first copy writes all six of group 01's June lines. The second finds each of them in July,
// so it skips 6 and adds nothing.
TEST_P(MonthCopyTest, ASecondCopyAddsNothingAndOtherGroupsAndMonthsStayAsTheyWere) {
  const std::vector<std::string> juneBefore = linesOf("202206");
  MonthCopy copy(connection);
  const auto first = copy.copy(juneIntoJuly({"050", "101", "102", "201"}));
  EXPECT_EQ(first.copied, 6);
  const std::vector<std::string> july = linesOf("202207");
  const auto second = copy.copy(juneIntoJuly({"050", "101", "102", "201"}));
  EXPECT_EQ(second.copied, 0);
  EXPECT_EQ(second.skipped, 6);
  EXPECT_EQ(linesOf("202207"), july);
  EXPECT_EQ(linesOf("202206"), juneBefore);
  // No July line belongs to group 02's 66-prefixed codes.
  for (const std::string& line : july)
    EXPECT_THAT(line, ::testing::Not(::testing::StartsWith("66")));

  // The other group's copy finds its own lines still to copy.
  const auto other = copy.copy({"02", "202206", "202207", {"101", "201"}});
  EXPECT_EQ(other.copied, 2);
  EXPECT_EQ(other.skipped, 0);
}

TEST_P(MonthCopyTest, AFailureInsideTheCopyLeavesNothingWritten) {
  MonthCopy copy(connection);
  std::set<std::string> recorded;
  // The hook gets the largest id from before the copy, so id > lastIdBefore selects exactly the
  // lines the copy wrote. Its throw must undo them.
  copy.recordCopiedLines = [&](const MonthCopyRequest&, int64_t lastIdBefore) {
    // The lines are written by now, in the transaction the failure undoes,
    // and they are the ones above the id it is given.
    const auto written = connection.session().query(
        "SELECT code, lcode, money FROM payment WHERE montid = '202207' AND id > ?",
        {data::Value(lastIdBefore)});
    for (const auto& line : written.rows)
      recorded.insert(line[0].asText() + " " + line[1].asText() + " " +
                      line[2].convertedTo(data::FieldType::Currency).asCurrency().toString());
    throw std::runtime_error("recording failed");
  };
  // The hook saw three lines: 650002 has no 102 in June, only in May. Yet July is empty
  // afterwards, so the throw undid what was written.
  EXPECT_THROW(copy.copy(juneIntoJuly({"101", "102"})), std::runtime_error);
  EXPECT_TRUE(linesOf("202207").empty());
  EXPECT_EQ(recorded, (std::set<std::string>{"650001 101 28550.0000", "650001 102 3500.0000",
                                             "650002 101 24300.0000"}));

  // A refused target month: nothing is written and nothing recorded.
  bool recordCalled = false;
  copy.recordCopiedLines = [&](const MonthCopyRequest&, int64_t) { recordCalled = true; };
  // The check receives the request before anything is written. Its throw ends the copy before the
  // recording hook is reached.
  copy.refuseUnlessTargetOpen = [](const MonthCopyRequest& request) {
    EXPECT_EQ(request.targetMonth, "202207");
    throw std::runtime_error("closed");
  };
  EXPECT_THROW(copy.copy(juneIntoJuly({"101"})), std::runtime_error);
  EXPECT_FALSE(recordCalled);
  EXPECT_TRUE(linesOf("202207").empty());

  // The connection is usable again: the next copy goes through whole.
  copy.refuseUnlessTargetOpen = nullptr;
  EXPECT_EQ(copy.copy(juneIntoJuly({"101"})).copied, 2);
  EXPECT_TRUE(recordCalled);
  EXPECT_EQ(linesOf("202207").size(), 2u);
}

TEST_P(MonthCopyTest, OffersEachItemOfTheGroupsSourceLinesWithItsCountTotalAndStatus) {
  // A third salary line makes 101 come to 28550 + 24300 + 50 = 52900 over 3 lines.
  insertLine("202206", "650002", "101", "50");
  // An item missing from the catalogue is offered unticked.
  insertLine("202206", "650002", "999", "7");
  MonthCopy copy(connection);
  const std::vector<workspace::CopySourceItem> items = copy.sourceItems("01", "202206");
  std::vector<std::string> shown;
  for (const auto& item : items)
    shown.push_back(item.lcode + "|" + item.name + "|" + (item.active ? "on" : "off") + "|" +
                    std::to_string(item.lines) + "|" + item.total.toString());
  // 201 sums 1245.5 + 610.25 = 1855.75. The May 102 line and group 02's lines are left out, and
  // 999 has no catalogue name.
  EXPECT_EQ(shown,
            (std::vector<std::string>{"050|back pay|off|1|1200.0000", "101|salary|on|3|52900.0000",
                                      "102|position|on|1|3500.0000", "201|tax|on|2|1855.7500",
                                      "999||off|1|7.0000"}));
  // A month without lines of the group offers nothing.
  EXPECT_TRUE(copy.sourceItems("01", "202204").empty());
}

TEST(MonthBefore, StepsBackOverTheYearsEnd) {
  const std::pair<const char*, const char*> cases[] = {
      {"202207", "202206"}, {"202201", "202112"}, {"202212", "202211"}, {"202010", "202009"}};
  // January steps back to December of the year before: 202201 gives 202112.
  for (const auto& [month, before] : cases) EXPECT_EQ(workspace::monthBefore(month), before);
}

// Each test of the suite runs once for every provider, named by providerName.
INSTANTIATE_TEST_SUITE_P(Providers, MonthCopyTest, testing_data::everyProvider(),
                         testing_data::providerName);

class PayDayChecksTest : public DatabaseTest {
 protected:
  // 107 is the only item switched off here, so a line of it is a finding.
  void SetUp() override {
    DatabaseTest::SetUp();
    if (IsSkipped()) return;
    createTables(connection, context());
    connection.executeScript(
        "INSERT INTO datalist (lcode, lname, cstat) VALUES ('101', 'salary', 1), "
        "('107', 'allowance', 0), ('201', 'tax', 1), ('205', 'loan', 1)");
  }
};

TEST_P(PayDayChecksTest, NamesEachPersonWithWhatIsWrongAndNothingForACleanMonth) {
  // One person per finding, and one whose month is in order; 660001 of the
  // other group would be found on every count.
  connection.executeScript(
      "INSERT INTO employees (code, name, banknumber, groupdata) VALUES "
      "('650001', 'in order', '981-2-34501-1', '01'), "
      "('650002', 'owes more than earned', '9812345029', '01'), "
      "('650003', 'no account', NULL, '01'), "
      "('650004', 'short account', '981-2-3450', '01'), "
      "('650005', 'no lines', '9812345050', '01'), "
      "('650006', 'salary twice', '9812345060', '01'), "
      "('650007', 'item switched off', '9812345070', '01'), "
      "('660001', 'other group', NULL, '02')");
  // 650005 has only a June line, so July shows none for it. 650006 has 101 twice.
  connection.executeScript(
      "INSERT INTO payment (montid, code, lcode, money) VALUES "
      "('202207', '650001', '101', 20000), ('202207', '650001', '201', 500), "
      "('202207', '650002', '101', 1000), ('202207', '650002', '205', 1500.5), "
      "('202207', '650003', '101', 1000), ('202207', '650004', '101', 1000), "
      "('202207', '650006', '101', 1000), ('202207', '650006', '101', 1000), "
      "('202207', '650007', '107', 300), "
      "('202207', '660001', '101', 1), ('202207', '660001', '101', 1), "
      "('202207', '660001', '107', 1), ('202207', '660001', '205', 9), "
      "('202206', '650005', '101', 1000)");
  // Amounts are formatted with default settings to two decimals. For 650002, 1000 of salary less
  // 1500.5 of loan gives -500.50.
  std::vector<std::string> found;
  for (const auto& f :
       workspace::payDayFindings(connection, "01", "202207", data::FormatSettings{}))
    found.push_back(f.code + " " + f.name + ": " + f.problem);
  // Findings come in code order. 650001 is in order and is absent, and group 02's 660001 is absent
  // despite matching every finding.
  EXPECT_EQ(found, (std::vector<std::string>{
                       "650002 owes more than earned: ยอดเงินได้สุทธิติดลบ -500.50",
                       "650003 no account: มีรายการรับจ่ายแต่ไม่มีเลขที่บัญชีธนาคาร",
                       "650004 short account: เลขที่บัญชีธนาคารไม่ครบ 10 หลัก: 981-2-3450",
                       "650005 no lines: ไม่มีรายการรับจ่ายในเดือนนี้",
                       "650006 salary twice: มีรายการซ้ำ: 101 salary 2 รายการ",
                       "650007 item switched off: มีรายการที่ปิดสถานะแล้ว: 107 allowance 300.00",
                   }));

  // Leaving only the person whose month is in order must give no findings at all.
  connection.executeScript("DELETE FROM employees WHERE code <> '650001'");
  EXPECT_TRUE(
      workspace::payDayFindings(connection, "01", "202207", data::FormatSettings{}).empty());
}

TEST(TenDigitAccount, CountsDigitsOnceTheDashesAreRemoved) {
  // Dashes are dropped, and exactly ten digits must remain. "981-2-34501-1" gives 9812345011.
  // Spaces are not dropped, and letters, eleven digits or an empty string fail.
  const std::pair<const char*, bool> cases[] = {{"981-2-34501-1", true},
                                                {"9812345011", true},
                                                {"981-2-3450", false},
                                                {"98123450111", false},
                                                {"981 2 34501 1", false},
                                                {"981-2-3450A-1", false},
                                                {"", false}};
  for (const auto& [account, ok] : cases)
    EXPECT_EQ(workspace::isTenDigitAccount(account), ok) << account;
}

// As with the copy, the checks run once for every provider.
INSTANTIATE_TEST_SUITE_P(Providers, PayDayChecksTest, testing_data::everyProvider(),
                         testing_data::providerName);

}  // namespace
