// Closing a month and the trail of changes, in a signed-in workspace on the
// demo database: a closed month refuses every change of its lines on both
// entry pages and still prints; every change of a line or a person leaves
// a trail row with its old and new values; an installation without the
// month-end tables says so and works as before.
#include <functional>

#include "workspace_fixture.h"

namespace workspace_test {
namespace {

using web::Json;
using web::testing::TestClient;

// The one refusal text every blocked change of a July 2022 line must show; the tests compare it
// whole, so any change in the app's wording fails them.
constexpr const char* kClosedJuly =
    "เดือน 07/2565 ปิดแล้ว ไม่สามารถเพิ่ม แก้ไข หรือลบรายการของเดือนนี้ได้ (ต้องเปิดเดือนก่อน)";
// The answer all three month-end buttons give once the changetrail and monthstate tables are
// dropped; it names the script sqlserver_month_end.sql that creates them.
constexpr const char* kTablesMissing =
    "ฐานข้อมูลยังไม่มีตารางสำหรับปิดเดือนและประวัติการแก้ไข กรุณาให้ผู้ดูแลระบบรันสคริปต์ "
    "sqlserver_month_end.sql ก่อน";

class MonthEndTest : public WorkspaceFixture {
 protected:
  // Signs in and takes the box a sign-in may leave.
  void open(TestClient& client, const std::string& login = "payroll1",
            const std::string& password = "1234") {
    // An ASSERT inside this helper returns only from open, not from the calling test; the box text
    // is streamed only on failure, so front() is never read on an empty list.
    signInAs(client, login, password);
    ASSERT_TRUE(client.boxes().empty()) << client.boxTexts().front();
  }
  // Presses a month bar button and returns the box it answered with.
  static std::string pressAndRead(TestClient& client, const char* button) {
    // Reads the boxes before dismissing them, so each press starts with no box left over; an empty
    // string means the button answered with no box.
    client.find(button).click();
    const auto texts = client.boxTexts();
    client.dismissAll();
    return texts.empty() ? "" : texts.front();
  }
  static void pressLines(TestClient& client, const char* navigator, const char* button) {
    // Raises the same press event a click on the navigator's insert, edit or delete button would.
    client.find(navigator).raise("press", {{"button", button}});
  }
  // The trail as stored, oldest first: "table|key|action|login|address|month|code|detail".
  std::string trail(const std::string& where = "1 = 1") {
    // Joins each trail row's columns with '|' and the rows with a newline, '--' and a newline,
    // ordered by id; NULL key, month, code and detail read as empty. The where text goes into the
    // query as given, and the default 1 = 1 keeps every row.
    return scalar(
        "SELECT group_concat(line, char(10) || '--' || char(10)) FROM (SELECT tablename || '|' "
        "|| coalesce(rowkey, '') || '|' || action || '|' || login || '|' || address || '|' || "
        "coalesce(montid, '') || '|' || coalesce(code, '') || '|' || coalesce(detail, '') AS "
        "line FROM changetrail WHERE " +
        where + " ORDER BY id)");
  }
};

TEST_F(MonthEndTest, AClosedMonthRefusesEveryChangeOfItsLinesOnBothPagesAndStillPrints) {
  TestClient client(app());
  open(client);
  // The caption prints July 2022 as 07/2565, while monthstate and payment key the same month as
  // 202207.
  EXPECT_EQ(client.find("MonthStateLabel").prop("caption"), "07/2565 เปิดอยู่");
  EXPECT_EQ(pressAndRead(client, "MonthCloseButton"), "ปิดเดือน 07/2565 แล้ว");
  EXPECT_EQ(client.find("MonthStateLabel").prop("caption"), "07/2565 ปิดแล้ว");
  // Closing writes the monthstate row of group 01 and month 202207 with closed set to 1 and the
  // closing login.
  EXPECT_EQ(scalar("SELECT closed || '|' || changedBy FROM monthstate WHERE groupdata = '01' "
                   "AND montid = '202207'"),
            "1|payroll1");
  // A second close does not close again; it answers that the month is already closed.
  EXPECT_EQ(pressAndRead(client, "MonthCloseButton"), "เดือน 07/2565 ปิดอยู่แล้ว");

  // The count and the sum of money together change on any insert, edit or delete that gets
  // through, so comparing them afterwards proves all nine refusals wrote nothing.
  const std::string linesBefore = scalar("SELECT count(*) || '/' || sum(money) FROM payment");
  struct Case {
    const char* name;
    const char* tab;
    const char* grid;
    const char* navigator;
    const char* button;
  };
  // Three grids times insert, edit and delete: income and deduction on UniTabSheet6, per-item on
  // UniTabSheet7.
  const Case cases[] = {
      {"income insert", "UniTabSheet6", "UniDBGrid3", "UniDBNavigator2", "insert"},
      {"income edit", "UniTabSheet6", "UniDBGrid3", "UniDBNavigator2", "edit"},
      {"income delete", "UniTabSheet6", "UniDBGrid3", "UniDBNavigator2", "delete"},
      {"deduction insert", "UniTabSheet6", "UniDBGrid4", "UniDBNavigator4", "insert"},
      {"deduction edit", "UniTabSheet6", "UniDBGrid4", "UniDBNavigator4", "edit"},
      {"deduction delete", "UniTabSheet6", "UniDBGrid4", "UniDBNavigator4", "delete"},
      {"per-item insert", "UniTabSheet7", "UniDBGrid5", "UniDBNavigator3", "insert"},
      {"per-item edit", "UniTabSheet7", "UniDBGrid5", "UniDBNavigator3", "edit"},
      {"per-item delete", "UniTabSheet7", "UniDBGrid5", "UniDBNavigator3", "delete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    client.find(c.tab).activate();
    // The per-item grid has rows only once an item is chosen, here code 101 in UniDBGrid2.
    if (std::string(c.grid) == "UniDBGrid5") selectByCode(client, "UniDBGrid2", "101");
    // Without rows, edit and delete would have no line to refuse; a failure here ends the whole
    // test.
    ASSERT_FALSE(client.find(c.grid).extra()["rows"].empty());
    pressLines(client, c.navigator, c.button);
    // A delete asks first; the refusal comes with the answer.
    if (std::string(c.button) == "delete" && !client.boxes().empty() &&
        client.boxes()[0].text != kClosedJuly)
      client.answer(web::mrYes);
    // Exactly one box, the refusal, with no error box after it.
    EXPECT_EQ(client.boxTexts(), std::vector<std::string>{kClosedJuly});
    client.dismissAll();
    // The refused grid falls back to browse, so no half-open editor is left.
    EXPECT_EQ(client.find(c.grid).extra()["state"], "browse");
  }
  EXPECT_EQ(scalar("SELECT count(*) || '/' || sum(money) FROM payment"), linesBefore);

  // The pay slips of a closed month still print.
  client.find("UniTabSheet1").activate();
  // UniBitBtn7 on UniTabSheet1 prints; a non-empty frame url shows the slips were made for the
  // closed month.
  client.find("UniBitBtn7").click();
  EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().at(0);
  EXPECT_NE(client.find("UniURLFrame1").prop("url").get<std::string>(), "");

  // Another month of the same group stays open.
  client.find("UniDateTimePicker1").pick(data::DateTime::date(2022, 6, 1));
  // June of the same group still reads as open, so the close touched only 202207.
  EXPECT_EQ(client.find("MonthStateLabel").prop("caption"), "06/2565 เปิดอยู่");
}

TEST_F(MonthEndTest, ReopeningNeedsAReasonWhichIsStoredAndTheLinesChangeAgain) {
  TestClient client(app());
  open(client);
  pressAndRead(client, "MonthCloseButton");
  // An empty reason and a reason of spaces alike are refused, and the month stays closed.
  for (const char* empty : {"", "   "}) {
    client.find("MonthReopenReason").type(empty);
    EXPECT_EQ(pressAndRead(client, "MonthReopenButton"), "กรุณาระบุเหตุผลที่เปิดเดือน 07/2565 อีกครั้ง");
    EXPECT_EQ(client.find("MonthStateLabel").prop("caption"), "07/2565 ปิดแล้ว");
  }
  client.find("MonthReopenReason").type("แก้ไขเงินตกเบิก");
  EXPECT_EQ(pressAndRead(client, "MonthReopenButton"), "เปิดเดือน 07/2565 แล้ว");
  EXPECT_EQ(client.find("MonthStateLabel").prop("caption"), "07/2565 เปิดอยู่");
  // A successful reopen clears the reason field.
  EXPECT_EQ(client.find("MonthReopenReason").text(), "");
  // The reason stays stored on the monthstate row, which now holds closed 0.
  EXPECT_EQ(scalar("SELECT closed || '|' || reason FROM monthstate WHERE montid = '202207'"),
            "0|แก้ไขเงินตกเบิก");
  // Reopening a month that is already open gets its own message.
  EXPECT_EQ(pressAndRead(client, "MonthReopenButton"), "เดือน 07/2565 ยังไม่ได้ปิด");
  EXPECT_EQ(trail("tablename = 'monthstate'"),
            "monthstate|01,202207|ปิดเดือน|payroll1|127.0.0.1|202207||closed: 0 → 1\n--\n"
            "monthstate|01,202207|เปิดเดือน|payroll1|127.0.0.1|202207||closed: 1 → 0\n"
            "reason: แก้ไขเงินตกเบิก");

  // After reopening, a new line for item 103 with money 10 saves again for person 650001.
  pressLines(client, "UniDBNavigator2", "insert");
  client.find("UniDBGrid3")
      .raise("post", {{"values", {{"lookupLcode", {{"key", "103"}}}, {"money", "10"}}}});
  EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().at(0);
  EXPECT_EQ(scalar("SELECT count(*) FROM payment WHERE code = '650001' AND lcode = '103' AND "
                   "montid = '202207' AND money = 10"),
            "1");
}

TEST_F(MonthEndTest, ALineOpenedBeforeAnotherUserClosedTheMonthIsNotSaved) {
  struct Case {
    const char* name;
    const char* tab;
    const char* grid;
    const char* navigator;
  };
  const Case cases[] = {
      {"by person", "UniTabSheet6", "UniDBGrid3", "UniDBNavigator2"},
      {"by item", "UniTabSheet7", "UniDBGrid5", "UniDBNavigator3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The typing session opens its editor while the month is still open, so the refusal must come
    // when the line is posted, not only when the edit starts.
    TestClient typing(app());
    open(typing);
    typing.find(c.tab).activate();
    if (std::string(c.grid) == "UniDBGrid5") selectByCode(typing, "UniDBGrid2", "101");
    const std::string linesBefore = scalar("SELECT count(*) || '/' || sum(money) FROM payment");
    pressLines(typing, c.navigator, "edit");
    ASSERT_TRUE(typing.boxes().empty()) << typing.boxTexts().at(0);

    TestClient closing(app());
    open(closing);
    EXPECT_EQ(pressAndRead(closing, "MonthCloseButton"), "ปิดเดือน 07/2565 แล้ว");

    // The post of 777 comes after the other session's close and is refused with the closed text.
    typing.find(c.grid).raise("post", {{"values", {{"money", "777"}}}});
    EXPECT_EQ(typing.boxTexts(), std::vector<std::string>{kClosedJuly});
    typing.dismissAll();
    EXPECT_EQ(scalar("SELECT count(*) || '/' || sum(money) FROM payment"), linesBefore);

    // The database outlives the clients, so the month is reopened to let the next case start open.
    closing.find("MonthReopenReason").type("ทดสอบ");
    EXPECT_EQ(pressAndRead(closing, "MonthReopenButton"), "เปิดเดือน 07/2565 แล้ว");
  }
}

TEST_F(MonthEndTest, ClosingIsPerDataGroup) {
  TestClient first(app());
  open(first);
  pressAndRead(first, "MonthCloseButton");
  TestClient other(app());
  // payroll2 works in another group, where July stays open after group 01 closes it.
  open(other, "payroll2", "5678");
  EXPECT_EQ(other.find("MonthStateLabel").prop("caption"), "07/2565 เปิดอยู่");
  pressLines(other, "UniDBNavigator2", "edit");
  EXPECT_TRUE(other.boxes().empty()) << other.boxTexts().at(0);
  // The edit of this group's line posts with no box, and 660001's July line now holds 800.
  other.find("UniDBGrid3").raise("post", {{"values", {{"money", "800"}}}});
  EXPECT_TRUE(other.boxes().empty()) << other.boxTexts().at(0);
  EXPECT_EQ(scalar("SELECT count(*) FROM payment WHERE code = '660001' AND montid = '202207' "
                   "AND money = 800"),
            "1");
}

TEST_F(MonthEndTest, EveryChangeOfALineLeavesItsOldAndNewValuesWithTheUserAndAddress) {
  // The client's address is given here so the trail rows can be told apart from the default
  // 127.0.0.1.
  TestClient client(app(), "10.20.30.40");
  open(client);
  // The new line's id is taken as max(id) + 1 ahead of the insert, and the trail rows are matched
  // by it as their rowkey.
  const std::string id = scalar("SELECT max(id) + 1 FROM payment");
  pressLines(client, "UniDBNavigator2", "insert");
  client.find("UniDBGrid3")
      .raise("post", {{"values", {{"lookupLcode", {{"key", "103"}}}, {"money", "1500.5"}}}});
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts().at(0);
  pressLines(client, "UniDBNavigator2", "edit");
  client.find("UniDBGrid3").raise("post", {{"values", {{"money", "1750"}}}});
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts().at(0);
  pressLines(client, "UniDBNavigator2", "delete");
  client.answer(web::mrYes);
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts().at(0);
  EXPECT_EQ(scalar("SELECT count(*) FROM payment WHERE id = " + id), "0");

  // Address, month and person code as they appear between the login and the detail in each trail
  // row.
  const std::string who = "|10.20.30.40|202207|650001|";
  // The insert lists every field's new value, the edit only the changed field as old → new, and
  // the delete every field's last value; money is shown with thousands separators and two
  // decimals, so 1500.5 becomes 1,500.50.
  EXPECT_EQ(trail("rowkey = '" + id + "'"),
            "payment|" + id + "|เพิ่ม|payroll1" + who + "montid: 202207\ncode: 650001\nlcode: " +
                "103\nmoney: 1,500.50\nid: " + id + "\n--\n" + "payment|" + id + "|แก้ไข|payroll1" +
                who + "money: 1,500.50 → 1,750.00\n--\n" + "payment|" + id + "|ลบ|payroll1" + who +
                "montid: 202207\ncode: 650001\nlcode: 103\nmoney: " + "1,750.00\nid: " + id);

  // The history shows the person's rows of the month, newest first.
  client.find("HistoryButton").click();
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts().at(0);
  EXPECT_EQ(client.find("HistoryPanel").prop("visible"), true);
  // Column 3 holds the actions, newest first: delete, edit, insert.
  EXPECT_EQ(column(client, "HistoryGrid", 3), (std::vector<std::string>{"ลบ", "แก้ไข", "เพิ่ม"}));
  EXPECT_EQ(column(client, "HistoryGrid", 1),
            (std::vector<std::string>{"payroll1", "payroll1", "payroll1"}));
  const Json titles = client.find("HistoryGrid").prop("columns");
  std::vector<std::string> shownTitles;
  for (const Json& c : titles) shownTitles.push_back(c["title"].get<std::string>());
  EXPECT_EQ(shownTitles,
            (std::vector<std::string>{"เวลา", "ผู้ใช้", "เครื่อง", "การกระทำ", "รายละเอียด"}));
  // Another person's history holds none of them.
  selectByCode(client, "UniDBGrid1", "650002");
  client.find("HistoryButton").click();
  EXPECT_TRUE(column(client, "HistoryGrid", 3).empty());
}

TEST_F(MonthEndTest, APersonsInsertEditAndDeleteAreInTheTrailWithoutThePassword) {
  TestClient client(app());
  open(client);
  client.find("UniTabSheet1").activate();
  // UniBitBtn4 starts a new person and UniBitBtn6 saves it; the code, name and password typed here
  // come back in the trail below.
  client.find("UniBitBtn4").click();
  client.find("UniDBEdit1").type("650100");
  client.find("UniDBEdit5").type("นายใหม่ ทดสอบ");
  client.find("UniDBEdit7").type("pw#1");
  client.find("UniBitBtn6").click();
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts()[0];
  // UniBitBtn5 opens the same person for editing, with a new name and a new password.
  client.find("UniBitBtn5").click();
  client.find("UniDBEdit5").type("นายใหม่ แก้ชื่อ");
  client.find("UniDBEdit7").type("pw#2");
  client.find("UniBitBtn6").click();
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts()[0];
  // UniBitBtn1 deletes the person once the question is answered with OK.
  client.find("UniBitBtn1").click();
  client.answer(web::mrOk);
  EXPECT_EQ(scalar("SELECT count(*) FROM employees WHERE code = '650100'"), "0");

  // Person rows carry no month, and the person code sits in the code column. The password never
  // shows its value, only a marker word that differs for the insert, the edit and the delete.
  EXPECT_EQ(trail("tablename = 'employees'"),
            "employees|650100|เพิ่ม|payroll1|127.0.0.1||650100|code: 650100\nname: นายใหม่ ทดสอบ\n"
            "groupdata: 01\npassword: (ตั้งค่า)\n--\n"
            "employees|650100|แก้ไข|payroll1|127.0.0.1||650100|name: นายใหม่ ทดสอบ → นายใหม่ "
            "แก้ชื่อ\npassword: (เปลี่ยน)\n--\n"
            "employees|650100|ลบ|payroll1|127.0.0.1||650100|code: 650100\nname: นายใหม่ แก้ชื่อ\n"
            "groupdata: 01\npassword: (มีค่า)");
  // No trail detail holds either typed password.
  EXPECT_EQ(scalar("SELECT count(*) FROM changetrail WHERE detail LIKE '%pw#%'"), "0");
}

TEST_F(MonthEndTest, AFailedPostLeavesNoTrailRow) {
  TestClient client(app());
  open(client);
  // Another session took the line away: the edit finds no row and fails.
  const std::string id = scalar(
      "SELECT min(id) FROM payment WHERE code = '650001' AND montid = "
      "'202207' AND lcode < '200'");
  pressLines(client, "UniDBNavigator2", "edit");
  // The row is deleted behind the open editor, so the post finds nothing to update.
  execute("DELETE FROM payment WHERE id = " + id);
  client.find("UniDBGrid3").raise("post", {{"values", {{"money", "1"}}}});
  // The failure surfaces as a box; its text is not checked.
  EXPECT_FALSE(client.boxes().empty());
  client.dismissAll();
  // The whole trail is still empty, so a failed post writes no row even for the lines it meant to
  // change.
  EXPECT_EQ(scalar("SELECT count(*) FROM changetrail"), "0");
}

TEST_F(MonthEndTest, WithoutTheTablesTheMonthEndFeaturesSaySoAndLinesAreWrittenAsBefore) {
  // Both month-end tables are dropped, so the app must find that they are missing while it runs.
  execute("DROP TABLE changetrail; DROP TABLE monthstate");
  TestClient client(app());
  open(client);
  // With no monthstate table the label stays blank rather than guessing a state.
  EXPECT_EQ(client.find("MonthStateLabel").prop("caption"), "");
  EXPECT_EQ(pressAndRead(client, "MonthCloseButton"), kTablesMissing);
  client.find("MonthReopenReason").type("เหตุผล");
  EXPECT_EQ(pressAndRead(client, "MonthReopenButton"), kTablesMissing);
  EXPECT_EQ(pressAndRead(client, "HistoryButton"), kTablesMissing);

  struct Case {
    const char* navigator;
    const char* grid;
    const char* item;
  };
  for (const Case& c : {Case{"UniDBNavigator2", "UniDBGrid3", "103"},
                        Case{"UniDBNavigator4", "UniDBGrid4", "203"}}) {
    SCOPED_TRACE(c.grid);
    pressLines(client, c.navigator, "insert");
    client.find(c.grid).raise("post",
                              {{"values", {{"lookupLcode", {{"key", c.item}}}, {"money", "42"}}}});
    EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().at(0);
    pressLines(client, c.navigator, "edit");
    client.find(c.grid).raise("post", {{"values", {{"money", "43"}}}});
    EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().at(0);
    EXPECT_EQ(
        scalar(std::string("SELECT count(*) FROM payment WHERE code = '650001' AND lcode = '") +
               c.item + "' AND money = 43"),
        "1");
  }
}

}  // namespace
}  // namespace workspace_test
