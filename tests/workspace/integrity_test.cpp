// Money stays with the person, item, group and month the user sees: the line
// lists belong to the saved master row, look-up boxes store only keys of
// their lists, the register keeps persons in their group and codes unique,
// a list that cannot be read again shows nothing, and new lines take the
// month on show.
#include "session/main_module.h"
#include "workspace_fixture.h"

namespace workspace_test {
namespace {

using web::Json;
using web::testing::TestClient;

// The exact text the income list's navigator shows while the person page holds unsaved changes.
// Checks compare boxTexts with it whole, so any change to the application's wording must be made
// here too.
constexpr const char* kPersonUnsaved = "กรุณาบันทึกหรือยกเลิกการแก้ไขข้อมูลบุคลากรก่อน แล้วจึงทำรายการรับจ่าย";
// The catalogue's counterpart, shown when the per-item list is pressed while the catalogue row is
// unsaved. ThePerItemListActsOnlyForTheSavedItem expects it as the only box.
constexpr const char* kItemUnsaved = "กรุณาบันทึกหรือยกเลิกการแก้ไขในหน้าข้อมูลรายการก่อน แล้วจึงทำรายการรับจ่าย";

// Helpers that drive the workspace through a TestClient and read the payment table directly, so
// each check can compare what the browser is sent with what the database holds.
class IntegrityTest : public WorkspaceFixture {
 protected:
  // Raises the same "press" event a browser sends for a navigator button, named as "insert",
  // "edit", "delete" or "refresh".
  static void press(TestClient& client, const char* navigator, const std::string& button) {
    client.find(navigator).raise("press", {{"button", button}});
  }
  // The lines of a grid as "montid|item|amount".
  static std::vector<std::string> lines(TestClient& client, const std::string& grid) {
    // The rows come from the grid's "rows" extra as sent to the client, not from the dataset, so
    // this reflects what the user sees. Each cell must be a JSON string, or get<std::string>
    // throws.
    std::vector<std::string> out;
    for (const Json& row : client.find(grid).extra()["rows"]) {
      std::string line;
      // A separator goes in only once line holds text, so cells "202207", "101", "500" give
      // "202207|101|500".
      for (const Json& cell : row) line += (line.empty() ? "" : "|") + cell.get<std::string>();
      out.push_back(line);
    }
    return out;
  }
  // Types into a box of the person page and brings the entry lists back.
  static void typeOnPersonPage(TestClient& client, const char* box, const std::string& text) {
    // The person page's boxes are typed with its tab active. UniTabSheet2 is activated afterwards
    // so the following presses act on the entry lists with that tab on show.
    client.find("UniTabSheet1").activate();
    client.find(box).type(text);
    client.find("UniTabSheet2").activate();
  }
  // Counts payment rows for a raw SQL condition and returns the count as text, ready to compare;
  // "1 = 1" counts the whole table, so a line written under any code shows up.
  std::string lineCount(const std::string& where) {
    return scalar("SELECT COUNT(*) FROM payment WHERE " + where);
  }
};

// How the register stands when the income list is asked to do something.
enum class Register { Browsing, EditingWithNewCode, InsertingWithCode, AfterCancel };

// Each case gets a fresh client and sign-in, so an unsaved register or an open box from one case
// cannot reach the next.
TEST_F(IntegrityTest, TheIncomeListActsOnlyForTheSavedPerson) {
  struct Case {
    Register state;
    const char* operation;
    bool refused;
  };
  // Every operation in each of the four register states, sixteen cases in all. Only the two states
  // where a different, unsaved code sits in the register are refused, apart from the two noted
  // below.
  const Case cases[] = {
      {Register::Browsing, "refresh", false},
      {Register::Browsing, "insert", false},
      {Register::Browsing, "edit", false},
      {Register::Browsing, "delete", false},
      {Register::EditingWithNewCode, "refresh", true},
      {Register::EditingWithNewCode, "insert", true},
      {Register::EditingWithNewCode, "edit", true},
      {Register::EditingWithNewCode, "delete", true},
      {Register::InsertingWithCode, "refresh", true},
      {Register::InsertingWithCode, "insert", true},
      // A person being inserted has no saved lines: nothing to edit or delete.
      {Register::InsertingWithCode, "edit", false},
      {Register::InsertingWithCode, "delete", false},
      {Register::AfterCancel, "refresh", false},
      {Register::AfterCancel, "insert", false},
      {Register::AfterCancel, "edit", false},
      {Register::AfterCancel, "delete", false},
  };
  for (const Case& c : cases) {
    // The state prints as its number: 0 Browsing, 1 EditingWithNewCode, 2 InsertingWithCode, 3
    // AfterCancel.
    SCOPED_TRACE(std::to_string(static_cast<int>(c.state)) + " " + c.operation);
    TestClient client(app());
    signInAs(client);
    // The lines shown for the person selected at sign-in, taken before anything changes. There
    // must be at least one, so edit and delete have a line to act on.
    const std::vector<std::string> saved = lines(client, "UniDBGrid3");
    ASSERT_FALSE(saved.empty());
    // 660002 is the code typed into the register. 650001 is the person whose lines are shown on
    // sign-in, the code the insert check below expects.
    const std::string otherLines = lineCount("code = '660002'");
    const std::string ownLines = lineCount("code = '650001'");

    // UniBitBtn5 enters edit and the new code is typed without saving. AfterCancel starts the same
    // way, and UniBitBtn3 then drops the typed code, so the list must act as if nothing was typed.
    if (c.state == Register::EditingWithNewCode || c.state == Register::AfterCancel) {
      client.find("UniBitBtn5").click();
      typeOnPersonPage(client, "UniDBEdit1", "660002");
    } else if (c.state == Register::InsertingWithCode) {
      // UniBitBtn4 starts a new person row, which is given the code 660002.
      client.find("UniBitBtn4").click();
      typeOnPersonPage(client, "UniDBEdit1", "660002");
    }
    if (c.state == Register::AfterCancel) client.find("UniBitBtn3").click();

    press(client, "UniDBNavigator2", c.operation);
    // An accepted delete asks for confirmation, answered yes here. A refused delete shows the
    // unsaved-person box instead, and that box is left open for the check below.
    if (std::string(c.operation) == "delete" && !client.boxes().empty() &&
        client.boxTexts().front() != kPersonUnsaved) {
      client.answer(web::mrYes);
    }
    // Refusal means exactly one box, the income list neither inserting nor editing, and no line of
    // the saved person added or removed.
    if (c.refused) {
      EXPECT_EQ(client.boxTexts(), std::vector<std::string>{kPersonUnsaved});
      EXPECT_NE(form(client).UniQuery3->state(), data::DatasetState::Insert);
      EXPECT_NE(form(client).UniQuery3->state(), data::DatasetState::Edit);
      EXPECT_EQ(lineCount("code = '650001'"), ownLines);
    } else {
      // The streamed text is evaluated only when the expectation fails, and then boxes is not
      // empty, so front() always has a box to read.
      EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().front();
    }
    // While a person is being inserted, the income list shows no lines at all, and none is written
    // for 650001.
    if (c.state == Register::InsertingWithCode) {
      EXPECT_TRUE(form(client).UniQuery3->isEmpty());
      EXPECT_EQ(lineCount("code = '650001'"), ownLines);
    }
    // Nothing of the typed code's person shows or changes.
    EXPECT_EQ(lineCount("code = '660002'"), otherLines);
    // Outside insertion and delete, the grid must still show the saved person's lines. An accepted
    // insert puts its new line at the top, so that row is dropped before comparing.
    if (c.state != Register::InsertingWithCode && std::string(c.operation) != "delete") {
      auto shown = lines(client, "UniDBGrid3");
      if (!c.refused && std::string(c.operation) == "insert") shown.erase(shown.begin());
      EXPECT_EQ(shown, saved);
    }
    // An accepted insert takes the code of the person that was saved, never the code typed into
    // the register.
    if (!c.refused && std::string(c.operation) == "insert") {
      // A new line belongs to the saved person.
      EXPECT_EQ(form(client).UniQuery3->value("code").asText(), "650001");
    }
    client.dismissAll();
  }
}

// The line starts under 650001. The register's code then changes to 660001 without being saved,
// and both the line's code and the key its list was read for must stay 650001.
TEST_F(IntegrityTest, ANewLineTakesTheKeyItsListWasReadForEvenWhenTheMasterChangesAfter) {
  TestClient client(app());
  signInAs(client);
  TMainForm& f = form(client);
  press(client, "UniDBNavigator2", "insert");
  ASSERT_EQ(f.UniQuery3->state(), data::DatasetState::Insert);
  // The person page's code changes after the line was started.
  client.find("UniBitBtn5").click();
  typeOnPersonPage(client, "UniDBEdit1", "660001");
  EXPECT_EQ(f.UniQuery3->value("code").asText(), "650001");
  // fetchedMasterKey holds the key values the list was last read for, here the single code 650001.
  EXPECT_EQ(f.UniQuery3->fetchedMasterKey(), std::vector<data::Value>{data::Value("650001")});
}

// The per-item list, UniQuery9 behind UniDBNavigator3, must refuse refresh and insert while the
// catalogue row for item 103 holds the unsaved code 104, whether that row is being edited or
// inserted.
TEST_F(IntegrityTest, ThePerItemListActsOnlyForTheSavedItem) {
  struct Case {
    bool inserting;
    const char* operation;
  };
  for (const Case c : {Case{false, "refresh"}, Case{false, "insert"}, Case{true, "refresh"},
                       Case{true, "insert"}}) {
    SCOPED_TRACE(std::string(c.inserting ? "inserting " : "editing ") + c.operation);
    TestClient client(app());
    signInAs(client);
    client.find("UniTabSheet5").activate();
    selectByCode(client, "UniDBGrid2", "103");
    const std::vector<std::string> saved = lines(client, "UniDBGrid5");
    ASSERT_FALSE(saved.empty());
    press(client, "UniDBNavigator1", c.inserting ? "insert" : "edit");
    // The post tries to stage code 104 through the catalogue grid's editor. dismissAll clears any
    // box the post raised, so the only box left afterwards is the one the per-item list shows.
    client.find("UniDBGrid2").raise("post", {{"values", {{"lcode", "104"}}}});
    client.dismissAll();
    TMainForm& f = form(client);
    // The catalogue's row editor keeps the typed code without saving it.
    if (f.UniQuery2->state() == data::DatasetState::Browse) {
      press(client, "UniDBNavigator1", c.inserting ? "insert" : "edit");
      f.UniQuery2->setValue("lcode", data::Value("104"));
    }
    press(client, "UniDBNavigator3", c.operation);
    EXPECT_EQ(client.boxTexts(), std::vector<std::string>{kItemUnsaved});
    EXPECT_EQ(f.UniQuery9->state(), data::DatasetState::Browse);
    // Only an item being edited has saved lines to compare. Those lines must still be item 103's.
    if (!c.inserting) {
      EXPECT_EQ(lines(client, "UniDBGrid5"), saved);
    }
  }
}

// Each case chooses a key for one look-up box of the person page, saves, and reads the stored
// column. A key outside the box's list leaves the earlier value, and a listed key is stored.
TEST_F(IntegrityTest, ALookUpBoxStoresOnlyAKeyOfItsList) {
  struct Case {
    const char* box;
    const char* field;
    const char* key;
    const char* stored;
  };
  const Case cases[] = {
      {"UniDBLookupComboBox7", "groupdata", "ZZ", "01"},
      {"UniDBLookupComboBox7", "groupdata", "02", "02"},
      {"UniDBLookupComboBox6", "dept", "XXXXX", "01"},
      {"UniDBLookupComboBox6", "dept", "03", "03"},
      {"UniDBLookupComboBox5", "positionid", "99999", "P01"},
      {"UniDBLookupComboBox1", "positionid", "99999", "P01"},
      {"UniDBLookupComboBox2", "status", "9", "1"},
      {"UniDBLookupComboBox5", "positionid", "P02", "P02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.key);
    // Resets the person to known values before each case, since an accepted case stores a new
    // value that the next case would otherwise start from.
    execute(
        "UPDATE employees SET groupdata = '01', dept = '01', positionid = 'P01', status = '1' "
        "WHERE code = '650001'");
    TestClient client(app());
    signInAs(client);
    client.find("UniBitBtn5").click();
    client.find("UniTabSheet1").activate();
    // A key outside the list, for example ZZ for groupdata, must leave 01 stored. A listed key
    // such as 02 is saved.
    client.find(c.box).raise("choose", {{"key", c.key}});
    client.find("UniBitBtn6").click();
    client.dismissAll();
    EXPECT_EQ(scalar(std::string("SELECT ") + c.field + " FROM employees WHERE code = '650001'"),
              c.stored);
  }
}

TEST_F(IntegrityTest, AnItemKeyFromOutsideTheEditorsListIsNotStored) {
  TestClient client(app());
  signInAs(client);
  // Counted over the whole table, so a line stored under any person would be found.
  const std::string before = lineCount("1 = 1");
  press(client, "UniDBNavigator2", "insert");
  // 205 is a deduction item: not in the income list's editor.
  client.find("UniDBGrid3")
      .raise("post",
             {{"values", {{"lookupLcode", {{"key", "205"}, {"text", ""}}}, {"money", "10"}}}});
  // The editor takes an item key outside its list as no item chosen. It shows a single message,
  // and the row count stays the same.
  EXPECT_EQ(client.boxTexts(), std::vector<std::string>{"กรุณาระบุรายการ"});
  EXPECT_EQ(lineCount("1 = 1"), before);
}

TEST_F(IntegrityTest, ANewPersonStartsInTheUsersGroupAndAPersonWithoutAGroupIsRefused) {
  TestClient client(app());
  signInAs(client);
  client.find("UniBitBtn4").click();
  client.find("UniTabSheet1").activate();
  // A new person's group box starts on key 01 before anything is chosen.
  EXPECT_EQ(client.find("UniDBLookupComboBox7").prop("key"), "01");
  client.find("UniDBEdit1").type("650100");
  client.find("UniDBEdit5").type("นายใหม่ ทดสอบ");
  // Choosing the empty key clears the group. The save is then refused with one box, and the row
  // stays in insert with the typed name kept.
  client.find("UniDBLookupComboBox7").raise("choose", {{"key", ""}});
  client.find("UniBitBtn6").click();
  EXPECT_EQ(client.boxTexts(), std::vector<std::string>{"กรุณาเลือกกลุ่มข้อมูลของบุคลากร"});
  client.dismissAll();
  EXPECT_EQ(form(client).UniQuery1->state(), data::DatasetState::Insert);
  EXPECT_EQ(client.find("UniDBEdit5").text(), "นายใหม่ ทดสอบ");

  client.find("UniDBLookupComboBox7").raise("choose", {{"key", "01"}});
  client.find("UniBitBtn6").click();
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts().front();
  // After the accepted save and a click on UniBitBtn2, the first column of the person grid must
  // list 650100.
  client.find("UniBitBtn2").click();
  const auto codes = column(client, "UniDBGrid1", 0);
  EXPECT_NE(std::find(codes.begin(), codes.end(), "650100"), codes.end());
}

TEST_F(IntegrityTest, CodesStayUniqueAndAPersonsLinesKeepTheirCode) {
  // A person without lines. The last case renames this person, and that save must go through.
  execute("INSERT INTO employees (code, name, groupdata) VALUES ('650100', 'นายไม่มี รายการ', '01')");
  struct Case {
    const char* person;  // empty: a new person
    const char* newCode;
    const char* message;  // null: saved
  };
  const Case cases[] = {
      // 660001 is a person of another group: the message does not say so.
      {"", "660001", "รหัสบุคลากรนี้มีผู้ใช้แล้ว กรุณาใช้รหัสอื่น"},
      {"", "", "กรุณาระบุรหัสบุคลากร"},
      {"650004", "650104", "เปลี่ยนรหัสบุคลากรไม่ได้ เพราะมีรายการรับจ่ายของรหัสเดิมอยู่แล้ว"},
      {"650004", "650005", "รหัสบุคลากรนี้มีผู้ใช้แล้ว กรุณาใช้รหัสอื่น"},
      {"650100", "650101", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.person) + " -> " + c.newCode);
    TestClient client(app());
    signInAs(client);
    // 650004 has lines. Whatever a case does, that count must not change, so a refused rename
    // neither moves nor strands them.
    const std::string lines4 = lineCount("code = '650004'");
    // An empty person string means insert: a new row is started and named before its code is
    // typed.
    if (*c.person) {
      selectByCode(client, "UniDBGrid1", c.person);
      client.find("UniBitBtn5").click();
    } else {
      client.find("UniBitBtn4").click();
      typeOnPersonPage(client, "UniDBEdit5", "นายใหม่ ทดสอบ");
    }
    typeOnPersonPage(client, "UniDBEdit1", c.newCode);
    client.find("UniBitBtn6").click();
    // A refused save leaves the register out of browse, so the user can correct the code.
    if (c.message) {
      EXPECT_EQ(client.boxTexts(), std::vector<std::string>{c.message});
      EXPECT_NE(form(client).UniQuery1->state(), data::DatasetState::Browse);
    } else {
      EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().front();
      // The accepted rename keeps the row: the name given to 650100 is now found under 650101.
      EXPECT_EQ(scalar("SELECT name FROM employees WHERE code = '650101'"), "นายไม่มี รายการ");
    }
    EXPECT_EQ(lineCount("code = '650004'"), lines4);
  }
}

TEST_F(IntegrityTest, ALineForAPersonAnotherSessionMovedAwayIsRefused) {
  TestClient client(app());
  signInAs(client);
  selectByCode(client, "UniDBGrid1", "650003");
  // The group changes directly in the database after 650003 was selected, so the client still
  // shows 650003 as a person of group 01.
  execute("UPDATE employees SET groupdata = '02' WHERE code = '650003'");
  const std::string before = lineCount("1 = 1");
  press(client, "UniDBNavigator2", "insert");
  client.find("UniDBGrid3")
      .raise("post",
             {{"values", {{"lookupLcode", {{"key", "104"}, {"text", ""}}}, {"money", "500"}}}});
  // Exactly one box, whose text names 650003. Nothing is written, and the line stays in insert
  // with what was typed.
  ASSERT_EQ(client.boxTexts().size(), 1u);
  EXPECT_NE(client.boxTexts()[0].find("650003"), std::string::npos);
  EXPECT_EQ(lineCount("1 = 1"), before);
  EXPECT_EQ(form(client).UniQuery3->state(), data::DatasetState::Insert);
}

TEST_F(IntegrityTest, AListThatCannotBeReadAgainShowsNothingOfTheEarlierPerson) {
  TestClient client(app());
  signInAs(client);
  ASSERT_FALSE(lines(client, "UniDBGrid3").empty());
  // The table is renamed away only while 650002 is selected, so the re-read during that selection
  // fails. It is then renamed back, so the database works again for the refresh below.
  execute("ALTER TABLE payment RENAME TO payment_away");
  selectByCode(client, "UniDBGrid1", "650002");
  execute("ALTER TABLE payment_away RENAME TO payment");
  // One error for the move, not one per list.
  EXPECT_EQ(client.boxes().size(), 1u);
  TMainForm& f = form(client);
  // Both entry lists end empty and browsing, rather than still holding 650001's rows.
  for (data::Query* list : {f.UniQuery3, f.UniQuery4}) {
    EXPECT_TRUE(list->isEmpty());
    EXPECT_EQ(list->state(), data::DatasetState::Browse);
  }
  EXPECT_TRUE(lines(client, "UniDBGrid3").empty());
  // With nothing listed, the navigator's edit and delete buttons are sent as disabled.
  EXPECT_FALSE(client.find("UniDBNavigator2").prop("buttons")["edit"].get<bool>());
  EXPECT_FALSE(client.find("UniDBNavigator2").prop("buttons")["delete"].get<bool>());
  client.dismissAll();
  // Reading again works once the database does.
  press(client, "UniDBNavigator2", "refresh");
  EXPECT_TRUE(client.boxes().empty());
  EXPECT_EQ(f.UniQuery3->value("code").asText(), "650002");
}

TEST_F(IntegrityTest, ANewLineAfterMovingThePickerSearchesThatMonthFirst) {
  TestClient client(app());
  signInAs(client);
  // Picking 1 August 2022 makes the listed month 202208.
  client.find("UniDateTimePicker1").pick(data::DateTime::date(2022, 8, 1));
  press(client, "UniDBNavigator2", "insert");
  TMainForm& f = form(client);
  EXPECT_EQ(f.listedMonth(), "202208");
  EXPECT_EQ(f.UniQuery3->value("montid").asText(), "202208");
  // The montid parameter of all three lists follows the picker, so they are read for the month on
  // show.
  for (data::Query* list : {f.UniQuery3, f.UniQuery4, f.UniQuery9})
    EXPECT_EQ(list->params().value("montid").asText(), "202208");
  // Every line on show is of that month.
  for (const char* grid : {"UniDBGrid3", "UniDBGrid4"})
    for (const std::string& month : column(client, grid, 0))
      EXPECT_TRUE(month == "202208" || month.empty()) << grid << " " << month;
}

TEST_F(IntegrityTest, ALinesMonthMustBeARealMonthKey) {
  // 202213 and 202200 have months outside 01 to 12, 20227 is one digit short, and abcdef and
  // 08/2565 are not all digits. Each must be refused with the same single message.
  for (const char* month : {"abcdef", "256508", "202213", "202200", "20227", "08/2565"}) {
    SCOPED_TRACE(month);
    TestClient client(app());
    signInAs(client);
    const std::string before = lineCount("1 = 1");
    press(client, "UniDBNavigator2", "insert");
    client.find("UniDBGrid3")
        .raise("post", {{"values",
                         {{"montid", month},
                          {"lookupLcode", {{"key", "104"}, {"text", ""}}},
                          {"money", "9"}}}});
    // Exactly one box, holding the message that states the yyyymm format. The line count stays the
    // same.
    ASSERT_EQ(client.boxTexts().size(), 1u);
    EXPECT_EQ(client.boxTexts()[0], "ปี เดือน ต้องเป็นปี ค.ศ. 4 หลักตามด้วยเดือน 01 ถึง 12 เช่น 202207");
    EXPECT_EQ(lineCount("1 = 1"), before);
  }
}

}  // namespace
}  // namespace workspace_test
