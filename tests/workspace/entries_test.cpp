// The per-employee entries page after sign-in on the demo database: the two
// lists follow the register's person, lines are checked before they are
// stored, and the totals rows follow every change.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../signin/signin_fixture.h"
#include "data/connection.h"
#include "data/query.h"
#include "web/db_grid.h"
#include "web/message_box.h"
#include "web/testing/test_client.h"

namespace {

using web::Json;
using web::testing::TestClient;

constexpr const char* kNoAmount = "กรุณาระบุจำนวนเงิน";
constexpr const char* kNoItem = "กรุณาระบุรายการ";
constexpr const char* kNoPerson = "กรุณาเลือกบุคลากรในทะเบียนก่อนบันทึกรายการ";
constexpr const char* kUnsavedLine = "รายการที่กำลังแก้ไขยังไม่ได้บันทึก ต้องการบันทึกรายการนี้ก่อนหรือไม่";

// The demo data of group 01 in 202207: 650001 first in the register, then 650002.
constexpr const char* kFirstPersonIncome = "฿ 38,050.00 ";
constexpr const char* kFirstPersonDeductions = "฿ 11,057.00 ";

struct Side {
  const char* grid;
  const char* navigator;
  const char* label;
};
const Side kIncome{"UniDBGrid3", "UniDBNavigator2", "รวมรายได้: "};
const Side kDeductions{"UniDBGrid4", "UniDBNavigator4", "รวมเงินหัก: "};

class EntriesTest : public signin_test::SignInFixture {
 protected:
  // Signs in; the workspace opens on 07/2022 with the register's first person.
  std::unique_ptr<TestClient> openWorkspace(const std::string& login = "payroll1",
                                            const std::string& password = "1234") {
    auto client = std::make_unique<TestClient>(app());
    signIn(*client, login, password);
    EXPECT_EQ(client->formName(), "MainForm");
    EXPECT_TRUE(client->boxes().empty()) << client->boxTexts().front();
    return client;
  }

  static Json grid(TestClient& client, const Side& side) { return client.find(side.grid).extra(); }
  // Each row as "montid|item|amount".
  static std::vector<std::string> rows(TestClient& client, const Side& side) {
    std::vector<std::string> out;
    const Json sent = grid(client, side);
    for (const Json& row : sent["rows"]) {
      out.push_back(row[0].get<std::string>() + "|" + row[1].get<std::string>() + "|" +
                    row[2].get<std::string>());
    }
    return out;
  }
  // The text under the amount column, "" when the grid shows no totals row.
  static std::string total(TestClient& client, const Side& side) {
    const Json summary = grid(client, side)["summary"];
    return summary.is_array() ? summary[2]["text"].get<std::string>() : "";
  }
  static void selectPerson(TestClient& client, int row) {
    client.find("UniDBGrid1").raise("select", {{"row", row}});
  }
  static void press(TestClient& client, const Side& side, const char* button) {
    client.find(side.navigator).raise("press", {{"button", button}});
  }
  // Saves the row editor with an item key ("" for none) and the typed amount.
  static void saveRow(TestClient& client, const Side& side, const std::string& item,
                      const std::string& amount) {
    client.find(side.grid).raise(
        "post", {{"values", {{"lookupLcode", {{"key", item}}}, {"money", amount}}}});
  }
  static void addLine(TestClient& client, const Side& side, const std::string& item,
                      const std::string& amount) {
    press(client, side, "insert");
    saveRow(client, side, item, amount);
  }
  static std::string state(TestClient& client, const Side& side) {
    return grid(client, side)["state"].get<std::string>();
  }
  static void search(TestClient& client, int year, int month) {
    client.find("UniDateTimePicker1").pick(data::DateTime::date(year, month, 1));
    client.find("UniButton4").click();
  }

  // Payment lines as stored, "montid|code|lcode|money" in id order.
  std::vector<std::string> storedLines(const std::string& where) {
    data::Connection db;
    db.setProviderName(data::Connection::kSqlite);
    db.setDatabase(databaseFile().string());
    db.connect();
    data::Query query(db);
    query.setSql(
        {"select montid, code, lcode, money from payment where " + where + " order by id"});
    query.open();
    std::vector<std::string> out;
    for (; !query.eof(); query.next()) {
      const data::Value money = query.fieldByName("money").value();
      out.push_back(query.fieldByName("montid").asText() + "|" +
                    query.fieldByName("code").asText() + "|" + query.fieldByName("lcode").asText() +
                    "|" + (money.isNull() ? "NULL" : money.asCurrency().toString()));
    }
    return out;
  }
};

TEST_F(EntriesTest, ListsShowTheSelectedPersonsLinesOfTheMonthAndFollowTheRegister) {
  auto client = openWorkspace();
  // Item 200 (neither kind) shows in neither list; amounts show two decimals.
  EXPECT_EQ(
      rows(*client, kIncome),
      (std::vector<std::string>{"202207|เงินเดือน|28,550.00", "202207|เงินประจำตำแหน่ง|3,500.00",
                                "202207|ค่าตอบแทนรายเดือน|3,500.00", "202207|เงินค่าเช่าบ้าน|2,500.00"}));
  EXPECT_EQ(rows(*client, kDeductions).size(), 7u);
  EXPECT_EQ(rows(*client, kDeductions).front(), "202207|ภาษีหัก ณ ที่จ่าย|1,245.50");

  selectPerson(*client, 1);
  EXPECT_EQ(rows(*client, kIncome),
            (std::vector<std::string>{"202207|เงินเดือนตกเบิก|1,215.50", "202207|เงินเดือน|24,300.00"}));
  EXPECT_EQ(
      rows(*client, kDeductions),
      (std::vector<std::string>{
          "202207|ภาษีหัก ณ ที่จ่าย|610.25", "202207|เงินสะสมกองทุนบำเหน็จบำนาญข้าราชการส่วนท้องถิ่น|729.00",
          "202207|ค่าหุ้นสหกรณ์ออมทรัพย์|500.00", "202207|เงินฌาปนกิจสงเคราะห์|120.00"}));

  // The item editors offer the items of their own kind, code and name.
  const Json incomeItems = client->find("UniDBLookupComboBox3").prop("items");
  ASSERT_EQ(incomeItems.size(), 8u);
  EXPECT_EQ(incomeItems[0]["text"], "050 - เงินเดือนตกเบิก");
  const Json deductionItems = client->find("UniDBLookupComboBox4").prop("items");
  ASSERT_EQ(deductionItems.size(), 11u);
  EXPECT_EQ(deductionItems[0]["key"], "201");
}

TEST_F(EntriesTest, ChecksBeforePostingReportOnlyTheFirstFailureAndKeepTheRowEditorOpen) {
  struct Case {
    const char* what;
    std::string item;
    std::string amount;
    const char* refusal;  // null: stored
    std::string shownAmount = "";
    std::optional<std::string> keptItem = std::nullopt;
  };
  const Case cases[] = {
      {"item without amount", "104", "", kNoAmount},
      {"neither amount nor item", "", "", kNoAmount},
      {"amount without item", "", "150", kNoItem, "150.00"},
      // A key the income items do not offer is not even taken into the line.
      {"a deduction item in the income list", "201", "150", kNoItem, "150.00", ""},
      {"an item code of no item", "999", "150", kNoItem, "150.00", ""},
      {"an amount of 0", "104", "0", nullptr},
      {"a negative amount", "105", "-25.5", nullptr},
  };
  auto client = openWorkspace();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = storedLines("code = '650001' and montid = '202207'");
    addLine(*client, kIncome, c.item, c.amount);
    if (c.refusal) {
      EXPECT_EQ(client->boxTexts(), std::vector<std::string>{c.refusal});
      EXPECT_EQ(client->boxes().front().type, "information");
      EXPECT_EQ(state(*client, kIncome), "insert");
      // What was typed stays in the row editor.
      const Json edit = grid(*client, kIncome)["editValues"];
      EXPECT_EQ(edit["lookupLcode"]["key"], c.keptItem.value_or(c.item));
      EXPECT_EQ(edit["money"], c.shownAmount);
      EXPECT_EQ(storedLines("code = '650001' and montid = '202207'"), before);
      client->dismissAll();
      client->find(kIncome.grid).raise("cancel");
    } else {
      EXPECT_TRUE(client->boxes().empty());
      EXPECT_EQ(state(*client, kIncome), "browse");
      auto after = storedLines("code = '650001' and montid = '202207'");
      ASSERT_EQ(after.size(), before.size() + 1);
      EXPECT_EQ(after.back(),
                "202207|650001|" + c.item + "|" + data::Currency::parse(c.amount)->toString());
    }
  }
  // The deduction list checks by its own item list.
  addLine(*client, kDeductions, "101", "10");
  EXPECT_EQ(client->boxTexts(), std::vector<std::string>{kNoItem});
  EXPECT_EQ(state(*client, kDeductions), "insert");
  client->dismissAll();
  client->find(kDeductions.grid).raise("cancel");
}

// The item box's text as the clerk left it, nothing chosen from its list: an
// item code typed whole is that item of the list's own kind.
TEST_F(EntriesTest, AnItemCodeTypedInTheItemBoxStoresThatItem) {
  struct Case {
    const char* what;
    const Side& side;
    const char* typed;
    const char* stored;  // the stored item code; null: refused
  };
  const Case cases[] = {
      {"an income code", kIncome, "105", "105"},
      {"a code with blanks around it", kIncome, " 106 ", "106"},
      {"a deduction code in the income list", kIncome, "201", nullptr},
      {"the start of a code", kIncome, "10", nullptr},
      {"a deduction code", kDeductions, "201", "201"},
      {"an income code in the deduction list", kDeductions, "105", nullptr},
  };
  auto client = openWorkspace();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = storedLines("code = '650001' and montid = '202207'");
    press(*client, c.side, "insert");
    client->find(c.side.grid)
        .raise("post",
               {{"values", {{"lookupLcode", {{"key", ""}, {"text", c.typed}}}, {"money", "10"}}}});
    if (c.stored) {
      EXPECT_TRUE(client->boxes().empty()) << client->boxTexts().front();
      const auto after = storedLines("code = '650001' and montid = '202207'");
      ASSERT_EQ(after.size(), before.size() + 1);
      EXPECT_EQ(after.back(), std::string("202207|650001|") + c.stored + "|" +
                                  data::Currency::parse("10")->toString());
    } else {
      EXPECT_EQ(client->boxTexts(), std::vector<std::string>{kNoItem});
      EXPECT_EQ(state(*client, c.side), "insert");
      EXPECT_EQ(storedLines("code = '650001' and montid = '202207'"), before);
      client->dismissAll();
      client->find(c.side.grid).raise("cancel");
    }
  }
}

TEST_F(EntriesTest, TypedAmountsAreStoredExactlyOrRefusedInThai) {
  constexpr const char* kNotANumber = "จำนวนเงินไม่ถูกต้อง กรุณาพิมพ์เป็นตัวเลข เช่น 1500 หรือ 1,500.50";
  constexpr const char* kTooManyDecimals = "จำนวนเงินมีทศนิยมได้ไม่เกิน 4 ตำแหน่ง";
  constexpr const char* kOutOfRange = "จำนวนเงินเกินกว่าที่ระบบเก็บได้ (ไม่เกิน 922,337,203,685,477.5807)";
  const struct Case {
    const char* typed;
    const char* stored;   // nullptr: refused
    const char* refusal;  // the error box's text
  } cases[] = {
      {"1,500.50", "1500.5000", nullptr},
      {" 250 ", "250.0000", nullptr},
      {"-500", "-500.0000", nullptr},
      {"0", "0.0000", nullptr},
      {"0x10", nullptr, kNotANumber},
      {"1e3", nullptr, kNotANumber},
      {"abc", nullptr, kNotANumber},
      {"1.23456", nullptr, kTooManyDecimals},
      {"922337203685477.5808", nullptr, kOutOfRange},
      {"922337203685477.5807", "922337203685477.5807", nullptr},
  };
  auto client = openWorkspace();
  const std::string where = "code = '650001' and montid = '202207' and lcode = '104'";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    execute("delete from payment where " + where);
    search(*client, 2022, 7);
    addLine(*client, kIncome, "104", c.typed);
    if (c.refusal) {
      EXPECT_EQ(client->boxTexts(), std::vector<std::string>{c.refusal});
      EXPECT_EQ(state(*client, kIncome), "insert");
      EXPECT_TRUE(storedLines(where).empty());
      client->dismissAll();
      client->find(kIncome.grid).raise("cancel");
      continue;
    }
    EXPECT_TRUE(client->boxes().empty()) << client->boxTexts().front();
    EXPECT_EQ(state(*client, kIncome), "browse");
    EXPECT_EQ(storedLines(where),
              std::vector<std::string>{std::string("202207|650001|104|") + c.stored});
  }

  // The largest amount stays with the person: the list, its totals row and
  // another session that selects the person show it without an error, the
  // total (beyond the range) as a text that says so.
  const std::string largest = "202207|เงินเพิ่มค่าครองชีพชั่วคราว|922,337,203,685,477.58";
  auto lines = rows(*client, kIncome);
  EXPECT_NE(std::find(lines.begin(), lines.end(), largest), lines.end());
  EXPECT_EQ(total(*client, kIncome), "ยอดรวมเกินกว่าที่ระบบคำนวณได้");
  auto other = openWorkspace("payroll1", "1234");
  lines = rows(*other, kIncome);
  EXPECT_NE(std::find(lines.begin(), lines.end(), largest), lines.end());
  EXPECT_TRUE(other->boxes().empty());
}

TEST_F(EntriesTest, NewLineAfterMovingThePickerSearchesItsMonthFirst) {
  auto client = openWorkspace();
  // Moving the picker alone reopens nothing.
  client->find("UniDateTimePicker1").pick(data::DateTime::date(2022, 9, 15));
  EXPECT_EQ(rows(*client, kIncome).size(), 4u);

  // A new line first runs the month search: the lists show the month the
  // line is filed under, so that one slip never mixes two months.
  press(*client, kDeductions, "insert");
  EXPECT_EQ(grid(*client, kDeductions)["editValues"]["montid"], "202209");
  EXPECT_TRUE(rows(*client, kIncome).empty());
  saveRow(*client, kDeductions, "203", "750");
  EXPECT_TRUE(client->boxes().empty());
  EXPECT_EQ(state(*client, kDeductions), "browse");
  EXPECT_EQ(rows(*client, kDeductions),
            std::vector<std::string>{"202209|เงินสมทบกองทุนประกันสังคม|750.00"});
  // The link gave the line its person.
  EXPECT_EQ(storedLines("montid = '202209'"),
            std::vector<std::string>{"202209|650001|203|750.0000"});
}

TEST_F(EntriesTest, TotalsRowsFollowOpenPostDeleteAndPersonChange) {
  // A stored line without an amount shows and counts as zero.
  execute(
      "insert into payment (montid, code, lcode, money) values ('202207', '650001', '107', "
      "NULL)");
  auto client = openWorkspace();
  const Json summary = grid(*client, kIncome)["summary"];
  ASSERT_TRUE(summary.is_array());
  EXPECT_TRUE(summary[0].is_null());
  EXPECT_EQ(summary[1]["text"], "รวมรายได้: ");
  EXPECT_EQ(summary[1]["font"], (Json{{"color", "#008000"}, {"bold", true}}));
  EXPECT_EQ(summary[2]["text"], kFirstPersonIncome);
  EXPECT_EQ(summary[2]["font"], (Json{{"color", "#000080"}, {"size", 11}, {"bold", true}}));
  EXPECT_EQ(rows(*client, kIncome).back(), "202207|เงินเพิ่มพิเศษสำหรับการสู้รบ|");
  EXPECT_EQ(grid(*client, kDeductions)["summary"][1]["text"], "รวมเงินหัก: ");
  EXPECT_EQ(total(*client, kDeductions), kFirstPersonDeductions);

  addLine(*client, kIncome, "105", "1234.5");
  EXPECT_EQ(total(*client, kIncome), "฿ 39,284.50 ");

  // The navigator's delete asks first; No keeps the line.
  const auto shown = rows(*client, kIncome);
  const auto salary = std::find(shown.begin(), shown.end(), "202207|เงินเดือน|28,550.00");
  ASSERT_NE(salary, shown.end());
  client->find(kIncome.grid).raise("select", {{"row", salary - shown.begin()}});
  press(*client, kIncome, "delete");
  EXPECT_EQ(client->boxTexts(), std::vector<std::string>{"ลบรายการนี้หรือไม่?\nเงินเดือน 28,550.00"});
  EXPECT_EQ(client->boxes()[0].type, "confirmation");
  EXPECT_EQ(client->boxes()[0].buttons, (std::vector<std::string>{"ใช่", "ไม่ใช่"}));
  // "ไม่ใช่" has the focus: Enter pressed by habit keeps the line.
  EXPECT_EQ(client->boxes()[0].results.at(client->boxes()[0].focused), web::mrNo);
  client->answer(web::mrNo);
  EXPECT_EQ(total(*client, kIncome), "฿ 39,284.50 ");
  press(*client, kIncome, "delete");
  client->answer(web::mrYes);
  EXPECT_EQ(total(*client, kIncome), "฿ 10,734.50 ");

  selectPerson(*client, 1);
  EXPECT_EQ(total(*client, kIncome), "฿ 25,515.50 ");
  EXPECT_EQ(total(*client, kDeductions), "฿ 1,959.25 ");
  selectPerson(*client, 0);
  EXPECT_EQ(total(*client, kIncome), "฿ 10,734.50 ");
  EXPECT_EQ(total(*client, kDeductions), kFirstPersonDeductions);
}

TEST_F(EntriesTest, AmountOfAStoredLineEditedInTheRowEditorChangesTheTotal) {
  auto client = openWorkspace();
  client->find(kIncome.grid).raise("edit");
  ASSERT_EQ(state(*client, kIncome), "edit");
  const Json edit = grid(*client, kIncome)["editValues"];
  EXPECT_EQ(edit["money"], "28550.00");
  EXPECT_EQ(edit["lookupLcode"]["key"], "101");
  client->find(kIncome.grid)
      .raise("post",
             {{"values",
               {{"montid", "202207"}, {"lookupLcode", {{"key", "101"}}}, {"money", "29550.00"}}}});
  EXPECT_TRUE(client->boxes().empty()) << client->boxTexts().front();
  EXPECT_EQ(total(*client, kIncome), "฿ 39,050.00 ");
  EXPECT_EQ(storedLines("code = '650001' and montid = '202207' and lcode = '101'"),
            std::vector<std::string>{"202207|650001|101|29550.0000"});
}

TEST_F(EntriesTest, TotalsOfHalfAndNegativeAmountsAndNoTotalsForAnEmptyList) {
  auto client = openWorkspace();
  search(*client, 2023, 1);
  for (const Side& side : {kIncome, kDeductions}) {
    EXPECT_TRUE(rows(*client, side).empty());
    EXPECT_TRUE(grid(*client, side)["summary"].is_null());
  }
  addLine(*client, kIncome, "101", "0.5");
  EXPECT_EQ(total(*client, kIncome), "฿ .50 ");
  addLine(*client, kIncome, "102", "-2000");
  EXPECT_EQ(total(*client, kIncome), "฿ -1,999.50 ");
  // The deduction list was sent again meanwhile and still has no totals.
  EXPECT_EQ(total(*client, kDeductions), "");
}

TEST_F(EntriesTest, NewLineWithoutACurrentPersonIsRefusedAndKeptInTheRowEditor) {
  // An account of a group with nobody in it: the register has no current person.
  execute("update musr set groupdata = '99' where USRLOG = 'retired'");
  auto client = openWorkspace("retired", "0000");
  for (const Side& side : {kIncome, kDeductions}) {
    SCOPED_TRACE(side.grid);
    addLine(*client, side, side.grid == std::string("UniDBGrid3") ? "101" : "201", "100");
    EXPECT_EQ(client->boxTexts(), std::vector<std::string>{kNoPerson});
    EXPECT_EQ(state(*client, side), "insert");
    client->dismissAll();
    client->find(side.grid).raise("cancel");
  }
  EXPECT_TRUE(storedLines("code is null").empty());
}

TEST_F(EntriesTest, ChoosingAnotherPersonWithARefusedLineWaitingShowsTheNewPersonsLines) {
  auto client = openWorkspace();
  addLine(*client, kIncome, "101", "");
  client->dismissAll();
  ASSERT_EQ(state(*client, kIncome), "insert");

  // Leaving the line asks first; dropping it shows both lists of the person
  // now chosen, so no later line goes to a person not shown.
  selectPerson(*client, 1);
  ASSERT_EQ(client->boxTexts(), std::vector<std::string>{kUnsavedLine});
  client->answer(web::mrNo);
  EXPECT_TRUE(client->boxes().empty());
  EXPECT_EQ(state(*client, kIncome), "browse");
  EXPECT_EQ(total(*client, kIncome), "฿ 25,515.50 ");
  EXPECT_EQ(total(*client, kDeductions), "฿ 1,959.25 ");
  EXPECT_EQ(storedLines("money is null"), std::vector<std::string>{});

  client->dismissAll();
  addLine(*client, kIncome, "104", "300");
  EXPECT_EQ(storedLines("montid = '202207' and lcode = '104' and money = 300"),
            std::vector<std::string>{"202207|650002|104|300.0000"});
}

TEST_F(EntriesTest, SessionEndsCleanlyWhileARefusedLineWaitsInTheRowEditor) {
  auto client = openWorkspace();
  addLine(*client, kIncome, "101", "");
  ASSERT_EQ(state(*client, kIncome), "insert");
  // Freeing the form must neither post the waiting line nor stop the process.
  client.reset();
  EXPECT_EQ(storedLines("code = '650001' and montid = '202207' and money is null"),
            std::vector<std::string>{});
}

// A confirmation answered after the register moved on: the list now holds
// another person's lines, and none of them (nor the first person's) goes.
TEST_F(EntriesTest, ADeletionAnsweredAfterThePersonChangedDeletesNothingAndNamedItsLine) {
  for (const Side& side : {kIncome, kDeductions}) {
    SCOPED_TRACE(side.grid);
    auto client = openWorkspace();
    selectPerson(*client, 1);
    const std::string first = rows(*client, side).at(0);
    const auto item = first.substr(first.find('|') + 1);
    const std::string named =
        item.substr(0, item.find('|')) + " " + item.substr(item.find('|') + 1);
    const auto before = storedLines("code in ('650002', '650003')");
    press(*client, side, "delete");
    ASSERT_EQ(client->boxTexts(), std::vector<std::string>{"ลบรายการนี้หรือไม่?\n" + named});
    selectPerson(*client, 2);
    const auto shown = rows(*client, side);
    client->answer(web::mrYes);
    EXPECT_TRUE(client->boxes().empty());
    EXPECT_EQ(storedLines("code in ('650002', '650003')"), before);
    EXPECT_EQ(rows(*client, side), shown);
  }
}

// A row editor's save, a double click, a cancel or a row click queued behind
// something that moved the list carries the row the browser showed; another
// row there (or none) refuses it, writes nothing and sends the rows again.
TEST_F(EntriesTest, AGridEventMeantForAnotherRowIsRefusedAndWritesNothing) {
  auto client = openWorkspace();
  const Json staleMark = grid(*client, kIncome)["marks"].at(0);  // 650001's salary line
  selectPerson(*client, 1);
  const Json otherMark = grid(*client, kIncome)["marks"].at(0);
  const auto firstPersonLines = storedLines("code = '650001'");
  const auto before = storedLines("code in ('650001', '650002')");
  const Json values = {{"lookupLcode", {{"key", "105"}}}, {"money", "4442"}};

  struct Case {
    const char* what;
    const char* event;
    Json mark;
    bool told;
  };
  const Case cases[] = {
      {"a save for a line of an earlier fetch", "post", staleMark, true},
      {"a save for the line's neighbour", "post", 987654321, true},
      {"a cancel for a line of an earlier fetch", "cancel", staleMark, false},
  };
  press(*client, kIncome, "edit");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json args = {{"mark", c.mark}};
    if (std::string(c.event) == "post") args["values"] = values;
    client->find(kIncome.grid).raise(c.event, args);
    EXPECT_EQ(storedLines("code in ('650001', '650002')"), before);
    EXPECT_EQ(state(*client, kIncome), "edit");
    EXPECT_EQ(client->boxTexts(), c.told ? std::vector<std::string>{web::DBGrid::kStaleRowMessage}
                                         : std::vector<std::string>{});
    client->dismissAll();
    // The rows came again with the marks of the rows as they are now.
    EXPECT_EQ(grid(*client, kIncome)["marks"].at(0), otherMark);
  }
  press(*client, kIncome, "cancel");

  // A double click on a row of an earlier fetch does not start editing.
  client->find(kIncome.grid).raise("edit", {{"mark", staleMark}});
  EXPECT_EQ(state(*client, kIncome), "browse");
  // A click on a register row that has moved elsewhere selects nobody.
  const Json registerMarks = client->find("UniDBGrid1").extra()["marks"];
  client->find("UniDBGrid1").raise("select", {{"row", 3}, {"mark", registerMarks.at(4)}});
  EXPECT_EQ(client->find("UniDBGrid1").extra()["current"], 1);

  // The same save with the shown line's mark goes through.
  press(*client, kIncome, "edit");
  client->find(kIncome.grid).raise("post", {{"values", values}, {"mark", otherMark}});
  EXPECT_TRUE(client->boxes().empty());
  EXPECT_EQ(state(*client, kIncome), "browse");
  EXPECT_EQ(storedLines("code = '650002' and lcode = '105'"),
            std::vector<std::string>{"202207|650002|105|4442.0000"});
  EXPECT_EQ(storedLines("code = '650001'"), firstPersonLines);
}

// Another person chosen while a line is half typed: the question waits for
// its answer, and nothing moves or is written before it.
TEST_F(EntriesTest, LeavingAHalfTypedLineAsksToSaveDiscardOrStay) {
  const struct Case {
    const char* name;
    const char* amount;  // typed into the line, as the row editor sends it
    int answer;
    int registerRow;                      // the register's current row afterwards
    const char* lineState;                // the income list's state afterwards
    std::vector<std::string> stored;      // lines of 650001 for item 104
    std::vector<std::string> boxesAfter;  // what the answer brought
  } cases[] = {
      {"save", "300", web::mrYes, 1, "browse", {"202207|650001|104|300.0000"}, {}},
      {"discard", "300", web::mrNo, 1, "browse", {}, {}},
      {"stay", "300", web::mrCancel, 0, "insert", {}, {}},
      {"save refused", "", web::mrYes, 0, "insert", {}, {kNoAmount}},
  };
  const std::string where = "code = '650001' and montid = '202207' and lcode = '104'";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    execute("delete from payment where " + where);
    auto client = openWorkspace();
    press(*client, kIncome, "insert");
    client->find(kIncome.grid)
        .raise("field", {{"field", "lookupLcode"}, {"value", {{"key", "104"}}}});
    client->find(kIncome.grid).raise("field", {{"field", "money"}, {"value", c.amount}});
    ASSERT_TRUE(client->boxes().empty()) << client->boxTexts().front();

    selectPerson(*client, 1);
    ASSERT_EQ(client->boxTexts(), std::vector<std::string>{kUnsavedLine});
    EXPECT_EQ(client->boxes()[0].buttons,
              (std::vector<std::string>{"บันทึก", "ไม่บันทึก", "กลับไปแก้ไข"}));
    // Nothing moved while the question is open.
    EXPECT_EQ(grid(*client, kIncome)["current"], 0) << "the line is still there";
    EXPECT_EQ(client->find("UniDBGrid1").extra()["current"], 0);
    EXPECT_EQ(state(*client, kIncome), "insert");

    client->answer(c.answer);
    EXPECT_EQ(client->boxTexts(), c.boxesAfter);
    EXPECT_EQ(client->find("UniDBGrid1").extra()["current"], c.registerRow);
    EXPECT_EQ(state(*client, kIncome), c.lineState);
    EXPECT_EQ(storedLines(where), c.stored);
    if (std::string(c.lineState) == "insert") {
      // Staying keeps what was typed, on the line of the person still shown.
      EXPECT_EQ(grid(*client, kIncome)["editValues"]["lookupLcode"]["key"], "104");
      EXPECT_EQ(total(*client, kIncome), kFirstPersonIncome);
    } else {
      EXPECT_EQ(total(*client, kDeductions), "฿ 1,959.25 ") << "the second person's lines";
    }
  }
}

// The row editor writes each value into the list's one edit buffer as it is
// typed, as the page's boxes do: a value typed in either stays when the
// other writes, and the post stores both.
TEST_F(EntriesTest, RowEditorValuesGoToTheServerAsTypedAndARefusedAmountStaysAsTyped) {
  constexpr const char* kNotANumber = "จำนวนเงินไม่ถูกต้อง กรุณาพิมพ์เป็นตัวเลข เช่น 1500 หรือ 1,500.50";
  auto client = openWorkspace();
  const std::string where = "code = '650001' and montid = '202207' and lcode = '104'";
  execute("delete from payment where " + where);
  press(*client, kIncome, "insert");
  auto field = [&](const char* name, const Json& value) {
    client->find(kIncome.grid).raise("field", {{"field", name}, {"value", value}});
  };
  field("lookupLcode", {{"key", "104"}});
  field("money", "abc");
  EXPECT_EQ(client->boxTexts(), std::vector<std::string>{kNotANumber});
  client->dismissAll();
  // The server sends the text back as typed, so no redraw loses it.
  EXPECT_EQ(grid(*client, kIncome)["editValues"]["money"], "abc");
  EXPECT_EQ(grid(*client, kIncome)["editValues"]["lookupLcode"]["key"], "104");

  // A save with the amount still unreadable is refused the same way.
  client->find(kIncome.grid).raise("post", {{"values", Json::object()}});
  EXPECT_EQ(client->boxTexts(), std::vector<std::string>{kNotANumber});
  client->dismissAll();
  EXPECT_EQ(state(*client, kIncome), "insert");
  EXPECT_TRUE(storedLines(where).empty());

  field("money", "1,500.50");
  EXPECT_TRUE(client->boxes().empty()) << client->boxTexts().front();
  EXPECT_EQ(grid(*client, kIncome)["editValues"]["money"], "1500.50");
  client->find(kIncome.grid).raise("post", {{"values", Json::object()}});
  EXPECT_TRUE(client->boxes().empty()) << client->boxTexts().front();
  EXPECT_EQ(storedLines(where), std::vector<std::string>{"202207|650001|104|1500.5000"});
}

}  // namespace
