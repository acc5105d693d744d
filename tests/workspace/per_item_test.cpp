// The per-item entries page: the catalogue's current item's lines for the
// persons of the group in the month, checked before they are stored, read
// again after every post, with a totals row over the lines shown.
#include <functional>
#include <set>

#include "workspace/unsaved_line_question.h"
#include "workspace_fixture.h"

namespace workspace_test {
namespace {

using web::Json;
using web::testing::TestClient;

// The refusal text for a row with no amount; it also comes first when both amount and person are
// missing, so the amount check speaks before the person check.
constexpr const char* kNoAmount = "กรุณาระบุจำนวนเงิน";
constexpr const char* kNoPerson = "กรุณาระบุชื่อบุคลากร";
// Column indexes into UniDBGrid5 in the order the first test pins (month, department, person,
// amount); the helpers and the summary lookups index by them.
constexpr int kMonth = 0, kDepartment = 1, kPerson = 2, kAmount = 3;

// Every test signs in, opens UniTabSheet7 and works on the lines in UniDBGrid5, which belong to
// the item current in UniDBGrid2; UniDBNavigator3 drives those lines.
class PerItemTest : public WorkspaceFixture {
 protected:
  // Making an item current fetches that item's lines again; the totals test shows this fetch keeps
  // a typed filter.
  void selectItem(TestClient& client, const std::string& code) {
    selectByCode(client, "UniDBGrid2", code);
  }
  // button is a navigator button name such as "insert" or "delete".
  static void press(TestClient& client, const char* button) {
    client.find("UniDBNavigator3").raise("press", {{"button", button}});
  }
  // Saves the row editor; the person as the pick list hands it over (a
  // chosen key, or text typed by hand).
  static void saveRow(TestClient& client, const Json& values) {
    // values is keyed by column field (LookupName, money); a field left out is not sent at all, so
    // an empty object posts a row with neither person nor amount.
    client.find("UniDBGrid5").raise("post", {{"values", values}});
  }
  // A chosen person carries its code as key with empty text; a typed one carries only text, which
  // the page must match to a person of the group itself.
  static Json picked(const std::string& code) { return {{"key", code}, {"text", ""}}; }
  static Json typed(const std::string& name) { return {{"key", ""}, {"text", name}}; }
  // The dataset state the client sees for the lines grid; these tests meet "browse", "insert" and
  // "edit".
  static std::string state(TestClient& client) {
    return client.find("UniDBGrid5").extra()["state"].get<std::string>();
  }
  // A multiset compares contents without relying on row order, yet still counts repeats such as
  // two "202207" months.
  static std::multiset<std::string> shown(TestClient& client, int index) {
    const auto texts = column(client, "UniDBGrid5", index);
    return {texts.begin(), texts.end()};
  }
  // The text under the amount column, "" when the grid shows no totals row.
  static std::string total(TestClient& client) {
    // summary is an array indexed by column while the grid shows totals and null otherwise, so
    // is_array guards the empty-list case.
    const Json summary = client.find("UniDBGrid5").extra()["summary"];
    return summary.is_array() ? summary[kAmount]["text"].get<std::string>() : "";
  }
  // Stored lines of an item, "montid|code|money" sorted.
  std::string storedLines(const std::string& lcode) {
    // Gives text like "202207|650001|1000.00,202207|650002|500.00"; printf keeps two decimals, so
    // 12.5 reads 12.50, and the inner sort puts month first, then person code.
    return scalar(
        "SELECT group_concat(line, ',') FROM (SELECT montid || '|' || code || '|' || "
        "printf('%.2f', money) AS line FROM payment WHERE lcode = '" +
        lcode + "' ORDER BY 1)");
  }
};

// Pins the layout and the list's field order that the other tests rely on when they index columns.
TEST_F(PerItemTest, PageColumnsAndTheListsFields) {
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet7").activate();
  const web::testing::View grid = client.find("UniDBGrid5");
  EXPECT_EQ(grid.prop("width"), 633);
  EXPECT_EQ(grid.prop("summary"), true);
  EXPECT_EQ(grid.prop("rowEditor"), true);
  EXPECT_EQ(client.find("UniSplitter3").prop("width"), 7);
  EXPECT_EQ(client.find("PerItemBar").prop("height"), 44);
  EXPECT_EQ(client.find("UniDBNavigator3").kind(), "dbnavigator");

  struct Expected {
    const char* field;
    const char* title;
    int width;
    const char* filter;
    bool readOnly;
  };
  // Rows follow the on-screen column order, so row i must match kMonth to kAmount; only person and
  // amount are editable in the row editor.
  const Expected expected[] = {
      {"montid", "ปี เดือน", 72, "UniEdit17", true},
      {"DEPNAME", "หน่วยงาน", 190, "UniEdit14", true},
      {"LookupName", "บุคลากร", 206, "UniEdit15", false},
      {"money", "จำนวนเงิน", 124, "UniEdit16", false},
  };
  const Json columns = grid.prop("columns");
  // ASSERT stops the loop from indexing past the grid's columns.
  ASSERT_EQ(columns.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].field);
    EXPECT_EQ(columns[i]["field"], expected[i].field);
    EXPECT_EQ(columns[i]["title"], expected[i].title);
    EXPECT_EQ(columns[i]["width"], expected[i].width);
    EXPECT_EQ(columns[i]["readOnly"], expected[i].readOnly);
    EXPECT_EQ(columns[i]["sortable"], false);
    // Each column is tied to its own filter box by id; the totals test types into UniEdit14
    // (department) and UniEdit15 (person).
    EXPECT_EQ(columns[i]["filter"], client.find(expected[i].filter).id());
  }
  EXPECT_EQ(columns[kPerson]["titleColor"], "#ff00ff");
  EXPECT_EQ(columns[kPerson]["cellColor"], "#a6caf0");
  EXPECT_EQ(columns[kPerson]["flex"], true);
  EXPECT_EQ(columns[kPerson]["summary"], true);
  EXPECT_EQ(columns[kAmount]["titleColor"], "#ff00ff");
  EXPECT_EQ(columns[kAmount]["summary"], true);
  // A narrow grid narrows the person first, never the month or the amount.
  EXPECT_EQ(columns[kAmount]["keep"], true);
  // Index 0 is kMonth.
  EXPECT_EQ(columns[0]["keep"], true);
  EXPECT_EQ(columns[kPerson]["editor"], client.find("PerItemPersonEditor").id());
  // No month filter can be typed.
  EXPECT_THROW(client.find("UniEdit17").type("2022"), std::logic_error);

  // The pick list offers the group's persons, code and name.
  const Json persons = client.find("PerItemPersonEditor").prop("items");
  // The demo group has eight persons; each item's text starts with the code, then " - ", then the
  // name.
  ASSERT_EQ(persons.size(), 8u);
  EXPECT_EQ(persons[0], (Json{{"key", "650001"}, {"text", "650001 - นายสมชาย ใจดี"}}));

  // The expected field order of UniQuery9, the lines list; besides the line's own columns it
  // brings in the person's columns, password among them, which the last test keeps out of the
  // browser.
  const std::vector<std::string> fields = {
      "montid",     "code",        "lcode",   "lname",    "lsname",     "money",        "id",
      "banknumber", "inserted",    "updated", "insertBy", "updateBy",   "sent",         "tname",
      "code_1",     "employid",    "name",    "salary",   "positionid", "banknumber_1", "idcard",
      "dept",       "groupdata",   "status",  "types",    "icare",      "sortby",       "sent_1",
      "password",   "LastConnect", "LastIp",  "DEPNAME",  "LookupName"};
  data::Query& list = *form(client).UniQuery9;
  ASSERT_EQ(list.fieldCount(), static_cast<int>(fields.size()));
  for (int i = 0; i < list.fieldCount(); ++i) {
    SCOPED_TRACE(fields[i]);
    EXPECT_EQ(list.fieldDef(i).name, fields[i]);
    // Only the line's month, person, item and amount are ever written.
    const bool written = i == 0 || i == 1 || i == 2 || i == 5;
    EXPECT_EQ(list.fieldDef(i).readOnly, !written);
  }
}

TEST_F(PerItemTest, ListsTheItemsLinesOfTheGroupsPersonsInTheMonthOnly) {
  // Three lines that must not show under 204 in July: 660001 is a code of another group, 999999 is
  // none of the group's persons, and 650003's line is filed in August.
  execute(
      "INSERT INTO payment (montid, code, lcode, money) VALUES "
      "('202207', '660001', '204', 77), ('202207', '999999', '204', 88), "
      "('202208', '650003', '204', 99)");
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet7").activate();
  // The catalogue's first item, 050, is current when the workspace opens.
  EXPECT_EQ(column(client, "UniDBGrid5", kPerson), std::vector<std::string>{"นางสาวพิมพ์ชนก ศรีสุข"});

  // Item 204 then shows only the two July lines of group persons, 1,000.00 and 500.00, giving the
  // 1,500.00 total.
  selectItem(client, "204");
  EXPECT_EQ(shown(client, kPerson),
            (std::multiset<std::string>{"นายสมชาย ใจดี", "นางสาวพิมพ์ชนก ศรีสุข"}));
  EXPECT_EQ(shown(client, kDepartment), (std::multiset<std::string>{"สำนักปลัด", "กองคลัง"}));
  EXPECT_EQ(shown(client, kMonth), (std::multiset<std::string>{"202207", "202207"}));
  // The total text carries a currency sign and a trailing blank, so the comparison includes both.
  EXPECT_EQ(total(client), "฿ 1,500.00 ");

  // The month search reads the list again for the picker's month.
  client.find("UniDateTimePicker1").pick(data::DateTime::date(2022, 8, 1));
  // Picking alone reads nothing again; UniButton4 runs the search, and August adds 650003's 99.00
  // to the two regular lines.
  client.find("UniButton4").click();
  EXPECT_EQ(shown(client, kAmount), (std::multiset<std::string>{"1,000.00", "500.00", "99.00"}));
}

// Each case starts a line, posts it and checks that it is either stored or refused; a refused row
// is cancelled, so the next case starts from browse.
TEST_F(PerItemTest, ChecksBeforePostingSpeakInOrderAndKeepTheLine) {
  // Ann Lee, in group 01, lets the name match be tried with Latin letters: letter case and a
  // trailing blank must both match exactly.
  execute(
      "INSERT INTO employees (code, name, groupdata, dept) VALUES ('650090', 'Ann Lee', '01', "
      "'03')");
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet7").activate();
  selectItem(client, "204");
  struct Case {
    const char* what;
    Json values;
    const char* refusal;  // null: stored
  };
  // Cases run in order and stored lines pile up, so the final storedLines string holds every
  // accepted case. A code typed with a leading blank is accepted, while a name with a trailing
  // blank and a mere code prefix are refused.
  const Case cases[] = {
      {"neither amount nor person", Json::object(), kNoAmount},
      {"a person without amount", {{"LookupName", picked("650003")}}, kNoAmount},
      {"an amount without person", {{"money", "10"}}, kNoPerson},
      {"a name in other letter case",
       {{"LookupName", typed("ann lee")}, {"money", "10"}},
       kNoPerson},
      {"a name with a blank more", {{"LookupName", typed("Ann Lee ")}, {"money", "10"}}, kNoPerson},
      {"a person of another group",
       {{"LookupName", typed("นายธนากร มีสุข")}, {"money", "10"}},
       kNoPerson},
      {"a code of another group", {{"LookupName", typed("660001")}, {"money", "10"}}, kNoPerson},
      {"the start of a code", {{"LookupName", typed("65000")}, {"money", "10"}}, kNoPerson},
      {"a picked person with 0", {{"LookupName", picked("650003")}, {"money", "0"}}, nullptr},
      {"a person's code typed", {{"LookupName", typed(" 650005")}, {"money", "10"}}, nullptr},
      {"a name typed exactly", {{"LookupName", typed("Ann Lee")}, {"money", "12.5"}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken per case, so a refusal can be shown to have stored nothing.
    const std::string before = storedLines("204");
    press(client, "insert");
    saveRow(client, c.values);
    if (c.refusal) {
      EXPECT_EQ(client.boxTexts(), std::vector<std::string>{c.refusal});
      EXPECT_EQ(client.boxes().front().type, "information");
      // A refusal keeps the editor in insert with what was typed: the month stays 202207, and an
      // amount of "10" comes back as "10.00".
      EXPECT_EQ(state(client), "insert");
      const Json edit = client.find("UniDBGrid5").extra()["editValues"];
      EXPECT_EQ(edit["montid"], "202207");
      // Only the cases that gave an amount can check it; the first two gave none.
      if (c.values.contains("money")) {
        EXPECT_EQ(edit["money"], "10.00");
      }
      EXPECT_EQ(storedLines("204"), before);
      client.dismissAll();
      // Cancels the refused row so that the next case's insert starts from browse.
      client.find("UniDBGrid5").raise("cancel");
    } else {
      // On failure, streams the first box's text to show what refused the row.
      EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().front();
      EXPECT_EQ(state(client), "browse");
    }
  }
  // Beside the seeded 1000/500 lines for 650001 and 650002 from May to August, July gains the
  // three accepted cases: 650003 at 0.00 (zero is allowed), 650005 from its code typed with a
  // blank, and 650090 at 12.50.
  EXPECT_EQ(storedLines("204"),
            "202205|650001|1000.00,202205|650002|500.00,202206|650001|1000.00,202206|650002|500.00,"
            "202207|650001|1000.00,202207|650002|500.00,202207|650003|0.00,202207|650005|10.00,"
            "202207|650090|12.50,"
            "202208|650001|1000.00,202208|650002|500.00");
}

TEST_F(PerItemTest, ATypedNameSharedByTwoPersonsGivesTheLowerCode) {
  // The higher code is inserted first, so picking the lower code cannot come from insert order
  // alone.
  execute(
      "INSERT INTO employees (code, name, groupdata) VALUES ('650095', 'สมศรี ชื่อซ้ำ', '01'), "
      "('650091', 'สมศรี ชื่อซ้ำ', '01')");
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet7").activate();
  selectItem(client, "209");
  press(client, "insert");
  saveRow(client, {{"LookupName", typed("สมศรี ชื่อซ้ำ")}, {"money", "300"}});
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts().front();
  // Only 650091, the lower code, holds the 300 line; group_concat would list both codes if two
  // lines had been stored.
  EXPECT_EQ(scalar("SELECT group_concat(code) FROM payment WHERE lcode = '209' AND money = 300"),
            "650091");
}

// The catalogue moved, by its navigator or its grid, while a line of its
// item is being typed: the question comes first, and staying keeps it all.
TEST_F(PerItemTest, MovingTheCatalogueWithALineBeingTypedAsksFirst) {
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet7").activate();
  selectItem(client, "204");
  // Item 204's row in the catalogue; it must not be 0, so that selecting row 0 is a real move.
  const int item = currentRow(client, "UniDBGrid2");
  ASSERT_GT(item, 0);
  press(client, "insert");
  // The field event puts the amount into the unsaved row without posting it; it later reads back
  // as "250.00".
  client.find("UniDBGrid5").raise("field", {{"field", "money"}, {"value", "250"}});
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts().front();
  // Both gestures act on the same unsaved line; each is answered with cancel, so the second still
  // finds the line in insert.
  const struct Move {
    const char* name;
    std::function<void()> gesture;
  } moves[] = {
      {"navigator",
       [&] {
         client.find("UniDBNavigator1").raise("press", {{"button", "next"}});
       }},
      {"grid",
       [&] {
         client.find("UniDBGrid2").raise("select", {{"row", 0}});
       }},
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(move.name);
    move.gesture();
    ASSERT_EQ(client.boxTexts(), std::vector<std::string>{workspace::kUnsavedLineQuestion});
    // mrCancel stays put: the catalogue row, the insert state and the typed amount all remain.
    client.answer(web::mrCancel);
    EXPECT_EQ(currentRow(client, "UniDBGrid2"), item);
    EXPECT_EQ(state(client), "insert");
    EXPECT_EQ(client.find("UniDBGrid5").extra()["editValues"]["money"], "250.00");
  }

  // Discarding drops the line, then moves.
  client.find("UniDBGrid2").raise("select", {{"row", 0}});
  // mrNo discards: the line is dropped rather than posted, the catalogue moves to row 0, and no
  // 250 line is stored for 204.
  client.answer(web::mrNo);
  EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().front();
  EXPECT_EQ(currentRow(client, "UniDBGrid2"), 0);
  EXPECT_EQ(state(client), "browse");
  EXPECT_EQ(scalar("SELECT count(*) FROM payment WHERE lcode = '204' AND money = 250"), "0");
}

TEST_F(PerItemTest, APostReadsTheListAgainWithTheFirstLineCurrent) {
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet7").activate();
  selectItem(client, "204");
  // Row 1 is made current so the test can show that a post puts the first line back as current.
  client.find("UniDBGrid5").raise("select", {{"row", 1}});
  ASSERT_EQ(currentRow(client, "UniDBGrid5"), 1);
  // Stored by someone else meanwhile: the re-read shows it too.
  execute(
      "INSERT INTO payment (montid, code, lcode, money) VALUES ('202207', '650005', '204', 40)");

  press(client, "insert");
  // The post reads the whole list again, so the line stored meanwhile for 650005 shows as well.
  saveRow(client, {{"LookupName", picked("650004")}, {"money", "250"}});
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts().front();
  // Grid row 0 goes with recNo 1, so recNo counts from one.
  EXPECT_EQ(currentRow(client, "UniDBGrid5"), 0);
  EXPECT_EQ(form(client).UniQuery9->recNo(), 1);
  EXPECT_EQ(shown(client, kPerson),
            (std::multiset<std::string>{"นายสมชาย ใจดี", "นางสาวพิมพ์ชนก ศรีสุข", "นางมาลัย บุญมี",
                                        "นายประเสริฐ แก้วกล้า"}));
  // The new line shows its person's department.
  const auto persons = column(client, "UniDBGrid5", kPerson);
  // The order after the re-read is not pinned, so the new line's row is found by its person before
  // its department is checked.
  const auto at = std::find(persons.begin(), persons.end(), "นางมาลัย บุญมี") - persons.begin();
  EXPECT_EQ(column(client, "UniDBGrid5", kDepartment).at(at), "กองการศึกษา ศาสนาและวัฒนธรรม");
  // 1,500 from the regular lines, plus the 40 stored meanwhile and the 250 posted, gives 1,790.00.
  EXPECT_EQ(total(client), "฿ 1,790.00 ");

  // Deleting a line does not read the list again.
  execute("INSERT INTO payment (montid, code, lcode, money) VALUES ('202207', '650006', '204', 5)");
  // `at` still points to the new line because nothing has read the list again since.
  client.find("UniDBGrid5").raise("select", {{"row", static_cast<int>(at)}});
  press(client, "delete");
  // mrYes confirms the delete; 650006's line, stored just before, stays off the grid because
  // delete reads nothing again.
  client.answer(web::mrYes);
  EXPECT_EQ(shown(client, kPerson),
            (std::multiset<std::string>{"นายสมชาย ใจดี", "นางสาวพิมพ์ชนก ศรีสุข", "นายประเสริฐ แก้วกล้า"}));
  EXPECT_EQ(scalar("SELECT count(*) FROM payment WHERE lcode = '204' AND code = '650004'"), "0");
}

TEST_F(PerItemTest, ALineStartedAfterMovingThePickerSearchesItsMonthFirst) {
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet7").activate();
  selectItem(client, "204");
  client.find("UniDateTimePicker1").pick(data::DateTime::date(2022, 9, 15));
  // Moving the picker alone reads nothing again.
  EXPECT_EQ(shown(client, kMonth), (std::multiset<std::string>{"202207", "202207"}));

  // A new line runs the month search first: every list shows the month the
  // line is filed under.
  press(client, "insert");
  // Insert ran the month search, so the row is filed under the picker's 202209, not the 202207
  // shown before.
  EXPECT_EQ(client.find("UniDBGrid5").extra()["editValues"]["montid"], "202209");
  saveRow(client, {{"LookupName", picked("650003")}, {"money", "75"}});
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts().front();
  EXPECT_EQ(scalar("SELECT montid || '|' || code || '|' || lcode FROM payment WHERE money = 75"),
            "202209|650003|204");
  // Item 204 had no September lines, so after the post the list holds only the new one.
  EXPECT_EQ(column(client, "UniDBGrid5", kMonth), std::vector<std::string>{"202209"});
  EXPECT_EQ(column(client, "UniDBGrid5", kPerson), std::vector<std::string>{"นายวีระพงษ์ ทองมา"});
  // The income and deduction lists were searched for the same month, so their montid is 202209
  // too.
  for (data::Query* list : {form(client).UniQuery3, form(client).UniQuery4})
    EXPECT_EQ(list->params().value("montid").asText(), "202209");
}

TEST_F(PerItemTest, APostReadsTheListAgainForTheMonthOnShowNotThePickers) {
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet7").activate();
  selectItem(client, "204");
  press(client, "insert");
  // The picker moves while the line is typed: the line keeps the month on show.
  client.find("UniDateTimePicker1").pick(data::DateTime::date(2022, 9, 15));
  saveRow(client, {{"LookupName", picked("650003")}, {"money", "75"}});
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts().front();
  // The line keeps 202207, the month on show when insert began, not the picker's 202209.
  EXPECT_EQ(scalar("SELECT montid FROM payment WHERE money = 75"), "202207");
  const auto months = shown(client, kMonth);
  // Reduced to a set, the re-read list is still all July.
  EXPECT_EQ(std::set<std::string>(months.begin(), months.end()), std::set<std::string>{"202207"});
}

TEST_F(PerItemTest, TotalsCoverTheFilteredLinesAndTheFilterOutlivesRefetches) {
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet7").activate();
  selectItem(client, "101");
  const Json summary = client.find("UniDBGrid5").extra()["summary"];
  ASSERT_TRUE(summary.is_array());
  // The month column has no summary cell; the person cell holds the label and the amount cell the
  // total, each with its own font.
  EXPECT_TRUE(summary[kMonth].is_null());
  EXPECT_EQ(summary[kPerson]["text"], "รวมจำนวนเงิน: ");
  EXPECT_EQ(summary[kPerson]["font"], (Json{{"color", "#008000"}, {"bold", true}}));
  EXPECT_EQ(summary[kAmount]["font"], (Json{{"color", "#000080"}, {"size", 11}, {"bold", true}}));
  EXPECT_EQ(total(client), "฿ 188,610.00 ");

  // The blanks around the text do not stop it matching three lines, whose total is 73,740.00.
  client.find("UniEdit14").type("  สำนักปลัด ");
  EXPECT_EQ(shown(client, kDepartment).count("สำนักปลัด"), 3u);
  EXPECT_EQ(shown(client, kDepartment).size(), 3u);
  EXPECT_EQ(total(client), "฿ 73,740.00 ");

  // The link's fetch for another item keeps the filter.
  selectItem(client, "208");
  // Fetching item 208 through the link keeps the filter: three lines totalling 360.00.
  EXPECT_EQ(shown(client, kDepartment).size(), 3u);
  EXPECT_EQ(total(client), "฿ 360.00 ");
  // So does the re-read after a post.
  press(client, "insert");
  // 30.5 for 650001 brings the filtered lines to four and the total to 390.50, and the box keeps
  // its text, blanks included.
  saveRow(client, {{"LookupName", picked("650001")}, {"money", "30.5"}});
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts().front();
  EXPECT_EQ(shown(client, kDepartment).size(), 4u);
  EXPECT_EQ(total(client), "฿ 390.50 ");
  EXPECT_EQ(client.find("UniEdit14").text(), "  สำนักปลัด ");

  // Emptying the box restores the full total.
  client.find("UniEdit14").type("");
  // Unfiltered, item 208 has nine lines, so the six outside the department come to 990.50 − 390.50
  // = 600.00.
  EXPECT_EQ(shown(client, kDepartment).size(), 9u);
  EXPECT_EQ(total(client), "฿ 990.50 ");

  // A list that shows no line has no totals text.
  client.find("UniEdit15").type("nobody");
  // A person filter that matches nothing leaves no rows, and total then finds no summary array.
  EXPECT_TRUE(column(client, "UniDBGrid5", kPerson).empty());
  EXPECT_EQ(total(client), "");
  client.find("UniEdit15").type("");
  selectItem(client, "210");
  EXPECT_TRUE(column(client, "UniDBGrid5", kPerson).empty());
  // Item 210 has no lines in the month, and its summary is null outright.
  EXPECT_TRUE(client.find("UniDBGrid5").extra()["summary"].is_null());
}

TEST_F(PerItemTest, ALineStartedWithoutASavedCatalogueItemIsRefused) {
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet7").activate();
  // A catalogue filtered down to nothing has no current item.
  client.find("UniTabSheet5").activate();
  client.find("UniEdit9").type("no such item");
  EXPECT_TRUE(column(client, "UniDBGrid5", kPerson).empty());
  const std::string lines = scalar("SELECT count(*) FROM payment");
  press(client, "insert");
  // This time the row is refused only when it is posted, with kNoCatalogueItemMessage, and it
  // stays in insert.
  saveRow(client, {{"LookupName", picked("650001")}, {"money", "10"}});
  EXPECT_EQ(client.boxTexts(), std::vector<std::string>{TMainForm::kNoCatalogueItemMessage});
  EXPECT_EQ(state(client), "insert");
  client.dismissAll();
  client.find("UniDBGrid5").raise("cancel");

  // Neither does an item still being inserted into the catalogue give one:
  // the line is refused as soon as it is started.
  client.find("UniEdit9").type("");
  client.find("UniDBNavigator1").raise("press", {{"button", "insert"}});
  // Posting the catalogue row with only an lcode leaves UniQuery2 in Insert, as the assert
  // requires.
  client.find("UniDBGrid2").raise("post", {{"values", {{"lcode", "300"}}}});
  client.dismissAll();
  ASSERT_EQ(form(client).UniQuery2->state(), data::DatasetState::Insert);
  // Here the refusal comes as soon as insert is pressed, and the lines grid stays in browse.
  press(client, "insert");
  EXPECT_EQ(client.boxTexts(), std::vector<std::string>{
                                   "กรุณาบันทึกหรือยกเลิกการแก้ไขในหน้าข้อมูลรายการก่อน แล้วจึงทำรายการรับจ่าย"});
  EXPECT_EQ(state(client), "browse");
  // Neither attempt stored a line.
  EXPECT_EQ(scalar("SELECT count(*) FROM payment"), lines);
}

TEST_F(PerItemTest, NoPasswordOfThePersonsReachesTheBrowser) {
  execute("UPDATE employees SET password = 'Secret#99' WHERE code IN ('650001', '650002')");
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet7").activate();
  selectItem(client, "204");
  // The password is in the server's dataset, so its absence below comes from rendering, not from
  // the query.
  ASSERT_EQ(form(client).UniQuery9->value("password").asText(), "Secret#99");
  client.find("UniDBGrid5").raise("edit");
  ASSERT_EQ(state(client), "edit");
  // Even in edit mode, the whole rendered form must not contain the password.
  EXPECT_EQ(form(client).render().dump().find("Secret#99"), std::string::npos);
}

}  // namespace
}  // namespace workspace_test
