// The month bar's month-end tools as the user meets them: the copy of last
// month's lines with its choice of items, and the checks before pay day.
#include <gmock/gmock.h>

#include "data/memory_dataset.h"
#include "session/main_module.h"
#include "workspace_fixture.h"

namespace workspace_test {
namespace {

using web::Json;
using web::testing::TestClient;

// The refusal the copy gives while a person or a payment line still has unsaved changes.
constexpr const char* kUnsaved =
    "กรุณาบันทึกหรือยกเลิกการแก้ไขข้อมูลบุคลากรและรายการรับจ่ายที่ค้างอยู่ก่อน แล้วจึงทำรายการนี้";

class MonthEndToolsTest : public WorkspaceFixture {
 protected:
  static void pickMonth(TestClient& client, int year, int month) {
    // Always picks the first day of the month; only the month and the year matter to the picker.
    client.find("UniDateTimePicker1").pick(data::DateTime::date(year, month, 1));
  }
  // The item rows of the copy panel: tick, code, count and total as shown.
  static std::vector<std::string> offered(TestClient& client) {
    // Skips column 2; the tick column reads ✓ or empty, so an unticked row starts with '|'.
    std::vector<std::string> rows;
    for (const Json& row : client.find("MonthCopyGrid").extra()["rows"])
      rows.push_back(row[0].get<std::string>() + "|" + row[1].get<std::string>() + "|" +
                     row[3].get<std::string>() + "|" + row[4].get<std::string>());
    return rows;
  }
  // Unticks an item in the copy panel through its row editor.
  static void untick(TestClient& client, const std::string& lcode) {
    // Finds the item's row by its code in column 1. ASSERTs here return only from this helper, so
    // the caller checks the boxes afterwards.
    const std::vector<std::string> codes = column(client, "MonthCopyGrid", 1);
    const auto at = std::find(codes.begin(), codes.end(), lcode);
    ASSERT_NE(at, codes.end()) << lcode;
    web::testing::View grid = client.find("MonthCopyGrid");
    grid.raise("select", {{"row", static_cast<int>(at - codes.begin())}});
    grid.raise("edit");
    // The editor must hold the row ticked before the post clears the copy value.
    ASSERT_EQ(grid.extra()["state"], "edit");
    EXPECT_EQ(grid.extra()["editValues"]["copy"], "✓");
    grid.raise("post", {{"values", {{"copy", false}}}});
  }
  // std::stoll throws on a result that is not a number.
  int64_t count(const std::string& sql) { return std::stoll(scalar(sql)); }
  int64_t linesOfGroup(const char* month, const char* group) {
    // payment holds no group, so lines are counted by the group of the person they belong to.
    return count(std::string("SELECT COUNT(*) FROM payment AS P JOIN employees AS E ON P.code = "
                             "E.code WHERE P.montid = '") +
                 month + "' AND E.groupdata = '" + group + "'");
  }
};

TEST_F(MonthEndToolsTest, CopiesTheTickedItemsOfLastMonthOnceAndShowsTheTargetMonth) {
  TestClient client(app());
  signInAs(client);
  TMainForm& f = form(client);
  // The copy panel stays hidden until the copy button is pressed.
  EXPECT_FALSE(client.find("MonthCopyPanel").visible());

  // July holds a line of back pay (050): switched off, it is offered unticked.
  execute("UPDATE datalist SET cstat = 0 WHERE lcode = '050'");
  // Picking August makes the copy take its lines from July, the month before.
  pickMonth(client, 2022, 8);
  client.find("MonthCopyButton").click();
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts().front();
  EXPECT_TRUE(client.find("MonthCopyPanel").visible());
  EXPECT_EQ(client.find("MonthCopyTitle").caption(), "คัดลอกรายการรับจ่าย จาก 07/2565 ไปยัง 08/2565");
  const std::vector<std::string> july = offered(client);
  ASSERT_FALSE(july.empty());
  // Unticked, one line of 050 totalling 1,215.50.
  EXPECT_EQ(july.front(), "|050|1|1,215.50");
  EXPECT_EQ(july[1], "✓|101|8|188,610.00");
  client.find("MonthCopyCancel").click();
  EXPECT_FALSE(client.find("MonthCopyPanel").visible());

  // August into September: 49 lines of the group, 8 of them item 208.
  pickMonth(client, 2022, 9);
  client.find("MonthCopyButton").click();
  // Unticking 208 leaves 49 - 8 = 41 lines to copy.
  untick(client, "208");
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts().front();
  client.find("MonthCopyRun").click();
  EXPECT_EQ(client.boxTexts(),
            std::vector<std::string>{"คัดลอกรายการรับจ่าย จาก 08/2565 ไปยัง 09/2565 เรียบร้อยแล้ว\n"
                                     "คัดลอก 41 รายการ ข้าม 0 รายการที่มีอยู่แล้วในเดือน 09/2565"});
  client.dismissAll();
  EXPECT_FALSE(client.find("MonthCopyPanel").visible());
  EXPECT_EQ(linesOfGroup("202209", "01"), 41);
  EXPECT_EQ(count("SELECT COUNT(*) FROM payment WHERE montid = '202209' AND lcode = '208'"), 0);
  // Group 02 gets nothing; only the signed-in user's group is copied.
  EXPECT_EQ(linesOfGroup("202209", "02"), 0);
  const std::vector<std::string> logged = logLines("Month copy");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_THAT(logged[0], ::testing::HasSubstr("202208 -> 202209 of group 01 by user "));
  // The log line names the user's code followed by an opening bracket.
  EXPECT_THAT(logged[0], ::testing::HasSubstr(module(client).UserCode + " ("));
  EXPECT_THAT(logged[0], ::testing::HasSubstr(": 41 copied, 0 skipped"));
  // A copied line is the line of August, under September.
  EXPECT_EQ(scalar("SELECT money FROM payment WHERE montid = '202209' AND code = '650001' "
                   "AND lcode = '205'"),
            "4320.75");
  // The lists show September.
  EXPECT_EQ(f.listedMonth(), "202209");
  // All three lists now search September, not only the caption.
  for (data::Query* list : {f.UniQuery3, f.UniQuery4, f.UniQuery9})
    EXPECT_EQ(list->params().value("montid").asText(), "202209");
  const std::vector<std::string> months = column(client, "UniDBGrid3", 0);
  EXPECT_FALSE(months.empty());
  for (const std::string& month : months) EXPECT_EQ(month, "202209");

  // Again with every item: only the lines of 208 are still missing.
  client.find("MonthCopyButton").click();
  // The 41 lines already in September are skipped, and only item 208's 8 lines are copied.
  client.find("MonthCopyRun").click();
  EXPECT_EQ(client.boxTexts(),
            std::vector<std::string>{"คัดลอกรายการรับจ่าย จาก 08/2565 ไปยัง 09/2565 เรียบร้อยแล้ว\n"
                                     "คัดลอก 8 รายการ ข้าม 41 รายการที่มีอยู่แล้วในเดือน 09/2565"});
  client.dismissAll();
  client.find("MonthCopyButton").click();
  client.find("MonthCopyRun").click();
  // A third run copies nothing and skips all 49, so repeated copies never double a line.
  EXPECT_EQ(client.boxTexts(),
            std::vector<std::string>{"คัดลอกรายการรับจ่าย จาก 08/2565 ไปยัง 09/2565 เรียบร้อยแล้ว\n"
                                     "คัดลอก 0 รายการ ข้าม 49 รายการที่มีอยู่แล้วในเดือน 09/2565"});
  EXPECT_EQ(linesOfGroup("202209", "01"), 49);
  EXPECT_EQ(linesOfGroup("202209", "02"), 0);
}

TEST_F(MonthEndToolsTest, TheCopyIsRefusedWithAReasonAndWritesNothing) {
  struct Case {
    const char* what;
    int month;  // of 2022
    std::function<void(TestClient&, TMainForm&)> before;
    std::function<void(TestClient&, TMainForm&)> after;  // after the copy button
    const char* message;
  };
  // May has nothing to copy from April; a pending insert and a pending person edit are both
  // refused before the panel opens; with every box cleared, the refusal comes at Run.
  const Case cases[] = {
      {"no lines in the month before", 5, nullptr, nullptr,
       "ไม่พบรายการรับจ่ายของเดือน 04/2565 ที่จะคัดลอก"},
      {"a line being typed", 9,
       [](TestClient& client, TMainForm&) {
         client.find("UniDBNavigator2").raise("press", {{"button", "insert"}});
       },
       nullptr, kUnsaved},
      {"a person being changed", 9,
       [](TestClient&, TMainForm& f) {
         // The person record is put in edit directly on UniQuery1, with no click, to leave an
         // unsaved change.
         f.UniQuery1->edit();
         f.UniQuery1->setValue("name", data::Value("ชื่อใหม่"));
       },
       nullptr, kUnsaved},
      {"nothing ticked", 9, nullptr,
       [](TestClient& client, TMainForm& f) {
         // Each row chosen and its box flipped by the panel's button.
         for (int row = 0; row < f.MonthCopyItems->recordCount(); ++row) {
           client.find("MonthCopyGrid").raise("select", {{"row", row}});
           client.find("MonthCopyToggle").click();
           EXPECT_EQ(column(client, "MonthCopyGrid", 0).at(row), "");
         }
       },
       "กรุณาเลือกรายการที่จะคัดลอกอย่างน้อย 1 รายการ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestClient client(app());
    signInAs(client);
    TMainForm& f = form(client);
    pickMonth(client, 2022, c.month);
    const std::string before = scalar("SELECT COUNT(*) FROM payment");
    if (c.before) c.before(client, f);
    client.find("MonthCopyButton").click();
    // Cases with an after step need the panel open cleanly and get their refusal at Run; the
    // others must be refused at the button, with the panel kept hidden.
    if (c.after) {
      ASSERT_TRUE(client.boxes().empty()) << client.boxTexts().front();
      c.after(client, f);
      client.find("MonthCopyRun").click();
    } else {
      EXPECT_FALSE(client.find("MonthCopyPanel").visible());
    }
    EXPECT_EQ(client.boxTexts(), std::vector<std::string>{c.message});
    // Every refusal leaves payment's row count as it was.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM payment"), before);
  }
}

TEST_F(MonthEndToolsTest, ChecksNameEachPersonAndAClickSelectsThePersonInTheRegister) {
  TestClient client(app());
  signInAs(client);
  TMainForm& f = form(client);

  client.find("PayDayChecksButton").click();
  // A clean July answers with a box alone and keeps the findings panel hidden.
  EXPECT_EQ(client.boxTexts(), std::vector<std::string>{"ไม่พบข้อผิดพลาดของเดือน 07/2565"});
  EXPECT_FALSE(client.find("PayDayChecksPanel").visible());
  client.dismissAll();

  // 650004 loses its bank number, and 650006 gets a second 101 line in July; 660001's August line
  // must not be reported for July.
  execute("UPDATE employees SET banknumber = NULL WHERE code = '650004'");
  execute("INSERT INTO payment (montid, code, lcode, money) VALUES ('202207', '650006', '101', 1)");
  execute("INSERT INTO payment (montid, code, lcode, money) VALUES ('202208', '660001', '101', 1)");
  client.find("PayDayChecksButton").click();
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts().front();
  EXPECT_TRUE(client.find("PayDayChecksPanel").visible());
  EXPECT_EQ(column(client, "PayDayChecksGrid", 0), (std::vector<std::string>{"650004", "650006"}));
  EXPECT_EQ(column(client, "PayDayChecksGrid", 1),
            (std::vector<std::string>{"นางมาลัย บุญมี", "นางสาวกนกวรรณ พรหมวงศ์"}));
  EXPECT_EQ(column(client, "PayDayChecksGrid", 2),
            (std::vector<std::string>{"มีรายการรับจ่ายแต่ไม่มีเลขที่บัญชีธนาคาร",
                                      "มีรายการซ้ำ: 101 เงินเดือน 2 รายการ"}));
  // Showing the findings moves nobody.
  EXPECT_EQ(f.UniQuery1->value("code").asText(), "650001");

  client.find("UniTabSheet5").activate();
  // Selecting a finding moves the register to that person and turns UniPageControl2 to
  // UniTabSheet4, away from UniTabSheet5.
  selectByCode(client, "PayDayChecksGrid", "650006");
  EXPECT_EQ(f.UniQuery1->value("code").asText(), "650006");
  EXPECT_EQ(column(client, "UniDBGrid1", 0).at(currentRow(client, "UniDBGrid1")), "650006");
  EXPECT_EQ(client.activePage("UniPageControl2"), "UniTabSheet4");
  // The entry lists follow the person selected.
  EXPECT_EQ(f.UniQuery3->value("code").asText(), "650006");
  selectByCode(client, "PayDayChecksGrid", "650004");
  EXPECT_EQ(f.UniQuery1->value("code").asText(), "650004");

  client.find("PayDayChecksClose").click();
  EXPECT_FALSE(client.find("PayDayChecksPanel").visible());
}

}  // namespace
}  // namespace workspace_test
