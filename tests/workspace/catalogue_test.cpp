// The item catalogue: its grid and filters, deletion after two answers, item
// codes the statements can read, and an item coded 200 belonging to neither
// kind.
#include "workspace_fixture.h"

namespace workspace_test {
namespace {

using web::Json;
using web::testing::TestClient;

// The twenty catalogue codes in the grid's order; tests compare the shown codes to this list or to
// a copy lacking one code.
const std::vector<std::string> kAllItems = {"050", "101", "102", "103", "104", "105", "106",
                                            "107", "200", "201", "202", "203", "204", "205",
                                            "206", "207", "208", "209", "210", "211"};

class CatalogueTest : public WorkspaceFixture {
 protected:
  // Column 0 of UniDBGrid2 holds the item code.
  std::vector<std::string> codes(TestClient& client) { return column(client, "UniDBGrid2", 0); }
  void selectItem(TestClient& client, const std::string& code) {
    selectByCode(client, "UniDBGrid2", code);
  }
  static void press(TestClient& client, const char* button) {
    // The button name picks the navigator action; the tests use "edit", "insert", "delete" and
    // "cancel".
    client.find("UniDBNavigator1").raise("press", {{"button", button}});
  }
  // Saves the row editor with the typed texts of the item's columns.
  static void saveRow(TestClient& client, const Json& values) {
    client.find("UniDBGrid2").raise("post", {{"values", values}});
  }
  static std::string state(TestClient& client) {
    // The grid's mode as the tests read it: "browse", "edit" or "insert".
    return client.find("UniDBGrid2").extra()["state"].get<std::string>();
  }
};

TEST_F(CatalogueTest, GridShowsEveryItemWithFiveColumnsAndItsFilterBoxes) {
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet5").activate();
  EXPECT_EQ(codes(client), kAllItems);
  // Row 1 is item 101, with five shown cells and its set status shown as a tick.
  EXPECT_EQ(client.find("UniDBGrid2").extra()["rows"][1],
            (Json{"101", "1", "เงินเดือน", "เงินเดือน", "✓"}));

  struct Expected {
    const char* field;
    const char* title;
    int width;
    const char* filter;  // null: no filter box
    int delay;
  };
  const Expected expected[] = {
      {"lcode", "รหัส", 52, "UniEdit7", 250},    {"lcase", "กลุ่ม", 48, "UniEdit8", 250},
      {"lname", "รายการ", 177, "UniEdit9", 28}, {"lsname", "คำย่อ", 97, "UniEdit10", 20},
      {"cstat", "สถานะ", 52, nullptr, 0},
  };
  const Json columns = client.find("UniDBGrid2").prop("columns");
  // Column order must match expected exactly; the status column alone has no filter, so its JSON
  // lacks the key.
  ASSERT_EQ(columns.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    SCOPED_TRACE(e.field);
    EXPECT_EQ(columns[i]["field"], e.field);
    EXPECT_EQ(columns[i]["title"], e.title);
    EXPECT_EQ(columns[i]["width"], e.width);
    EXPECT_EQ(columns[i]["sortable"], true);
    if (!e.filter) {
      EXPECT_FALSE(columns[i].contains("filter"));
      continue;
    }
    const web::testing::View box = client.find(e.filter);
    // A column refers to its filter box by the box's id.
    EXPECT_EQ(columns[i]["filter"], box.id());
    EXPECT_EQ(box.prop("changeDelay"), e.delay);
    EXPECT_EQ(box.prop("clearButton"), false);
  }
  const web::testing::View grid = client.find("UniDBGrid2");
  EXPECT_EQ(grid.prop("clearFilters"), false);
  EXPECT_EQ(grid.prop("multiSort"), false);
  EXPECT_EQ(grid.prop("loadMask"), "Loading data...");

  const web::testing::View navigator = client.find("UniDBNavigator1");
  // Navigator and panel sizes are checked as fixed numbers in pixels.
  EXPECT_EQ(navigator.prop("left"), 171);
  EXPECT_EQ(navigator.prop("width"), 241);
  EXPECT_EQ(navigator.prop("height"), 25);
  EXPECT_EQ(client.find("UniPanel7").prop("height"), 41);
}

TEST_F(CatalogueTest, OneFilterAtATimeTheGroupComparedAsItsShownNumber) {
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet5").activate();
  struct Step {
    const char* box;
    const char* text;
    std::vector<std::string> shown;
  };
  const Step steps[] = {
      {"UniEdit9", "เงินกู้", {"205", "206", "207", "211"}},
      // Another box's filter replaces the first one's.
      {"UniEdit7", "20", {"200", "201", "202", "203", "204", "205", "206", "207", "208", "209"}},
      // The group is matched as the number reads: "3" is group 3 only.
      {"UniEdit8", "3", {"200"}},
      {"UniEdit8",
       " 2 ",
       {"201", "202", "203", "204", "205", "206", "207", "208", "209", "210", "211"}},
      {"UniEdit10", "  ปจต. ", {"102"}},
      // Emptying any box shows every item.
      {"UniEdit7", "", kAllItems},
      {"UniEdit9", "nothing like it", {}},
  };
  // Each step types into one box and checks the whole shown list in order; the texts " 2 " and "
  // ปจต. " are expected to match as if trimmed.
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.box) + " " + step.text);
    client.find(step.box).type(step.text);
    EXPECT_EQ(codes(client), step.shown);
  }
}

TEST_F(CatalogueTest, SortingIsByOneColumnAtATime) {
  TestClient client(app());
  signInAs(client);
  client.find("UniDBGrid2").raise("sort", {{"field", "lcase"}, {"desc", true}});
  // The second sort carries "add" and still replaces the first: a single entry remains, for
  // lsname.
  client.find("UniDBGrid2").raise("sort", {{"field", "lsname"}, {"desc", false}, {"add", true}});
  const auto& order = form(client).UniQuery2->sortOrder();
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0].fieldName, "lsname");
}

// The status is a yes/no column: a check box in the row editor, ticked or
// not, and never stored as NULL.
TEST_F(CatalogueTest, TheStatusIsEditedWithACheckBoxAndStoredAsYesOrNoNeverNull) {
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet5").activate();
  const Json columns = client.find("UniDBGrid2").prop("columns");
  for (const Json& column : columns) {
    // Only the cstat column has its check flag set.
    EXPECT_EQ(column.value("check", false), column["field"] == "cstat") << column["field"];
  }
  selectItem(client, "103");
  // Adding 0 turns the stored yes/no into a number, so stored() reads "1" or "0".
  const auto stored = [&] { return scalar("SELECT cstat + 0 FROM datalist WHERE lcode = '103'"); };
  ASSERT_EQ(stored(), "1");

  struct Case {
    Json sent;  // what the row editor sends for the status
    const char* stored;
    const char* shown;
  };
  // The cases run in turn on item 103, each starting from what the previous one stored, which is
  // why the tick expected below is taken from stored().
  const Case cases[] = {
      {false, "0", ""},
      {true, "1", "✓"},
      {"", "0", ""},
      {"✓", "1", "✓"},  // a text of the shown mark, or none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent.dump());
    press(client, "edit");
    // The row editor ticks the box of a set status.
    EXPECT_EQ(client.find("UniDBGrid2").extra()["editValues"]["cstat"], stored() == "1" ? "✓" : "");
    saveRow(client, {{"cstat", c.sent}});
    // On failure the message shows the first box's text.
    EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().at(0);
    EXPECT_EQ(state(client), "browse");
    EXPECT_EQ(stored(), c.stored);
    // Cell 4 of the current row is the status column.
    const Json row = client.find("UniDBGrid2").extra()["rows"][currentRow(client, "UniDBGrid2")];
    EXPECT_EQ(row[4], c.shown);
  }

  // A new item saved with its box unticked is stored as "no".
  press(client, "insert");
  saveRow(client, {{"lcode", "213"}, {"lcase", "2"}, {"lname", "ทดสอบ"}, {"cstat", false}});
  EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().at(0);
  EXPECT_EQ(scalar("SELECT cstat + 0 FROM datalist WHERE lcode = '213'"), "0");
}

TEST_F(CatalogueTest, CellsAreEditedOnlyAfterTheNavigatorsEdit) {
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet5").activate();
  selectItem(client, "103");
  // Raising "edit" on the grid itself does not leave browse mode, so the save below changes
  // nothing.
  client.find("UniDBGrid2").raise("edit");
  saveRow(client, {{"lname", "ไม่ควรบันทึก"}});
  EXPECT_EQ(state(client), "browse");
  EXPECT_EQ(scalar("SELECT lname FROM datalist WHERE lcode = '103'"), "ค่าตอบแทนรายเดือน");

  press(client, "edit");
  saveRow(client, {{"lname", "ค่าตอบแทนรายเดือนใหม่"}});
  EXPECT_EQ(state(client), "browse");
  EXPECT_EQ(scalar("SELECT lname FROM datalist WHERE lcode = '103'"), "ค่าตอบแทนรายเดือนใหม่");
}

TEST_F(CatalogueTest, DeletionTakesYesThenOkAndNoAtEitherStepKeepsTheItem) {
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet5").activate();
  const auto stored = [&] { return scalar("SELECT count(*) FROM datalist WHERE lcode = '210'"); };
  selectItem(client, "210");

  // No to the navigator's question: the catalogue's own box never comes.
  press(client, "delete");
  EXPECT_EQ(client.boxTexts(), std::vector<std::string>{"ลบรายการนี้หรือไม่?"});
  // Answering No to the first box ends the deletion before a second box appears.
  client.answer(web::mrNo);
  EXPECT_TRUE(client.boxes().empty());
  EXPECT_EQ(stored(), "1");

  // Yes, then No to the catalogue's box.
  press(client, "delete");
  client.answer(web::mrYes);
  ASSERT_EQ(client.boxes().size(), 1u);
  EXPECT_EQ(client.boxes()[0].text, "ยืนยันการลบข้อมูล\nกดปุ่ม ตกลง");
  EXPECT_EQ(client.boxes()[0].type, "confirmation");
  // The second box offers No and OK, in that order, and is a confirmation.
  EXPECT_EQ(client.boxes()[0].results, (std::vector<int>{web::mrNo, web::mrOk}));
  EXPECT_EQ(stored(), "1");
  client.answer(web::mrNo);
  EXPECT_EQ(stored(), "1");
  // After No at the second step all twenty codes are still shown.
  EXPECT_EQ(codes(client), kAllItems);

  // Yes, then OK.
  press(client, "delete");
  client.answer(web::mrYes);
  client.answer(web::mrOk);
  EXPECT_EQ(stored(), "0");
  auto remaining = kAllItems;
  remaining.erase(std::find(remaining.begin(), remaining.end(), "210"));
  EXPECT_EQ(codes(client), remaining);
}

TEST_F(CatalogueTest, ItemCodesThatAreNotOneToThreeDigitsAreRefusedAndKept) {
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet5").activate();
  // Letters, a decimal point, a sign, a leading space, an exponent and Thai digits are each
  // refused.
  for (const char* code : {"A1", "1.5", "-12", " 12", "1e2", "๑๒"}) {
    SCOPED_TRACE(code);
    press(client, "insert");
    // A new item starts empty.
    for (const auto& [field, text] : client.find("UniDBGrid2").extra()["editValues"].items()) {
      EXPECT_EQ(text, "") << field;
    }
    saveRow(client, {{"lcode", code}, {"lname", "ทดสอบ"}, {"cstat", "1"}});
    EXPECT_EQ(client.boxTexts(), std::vector<std::string>{TMainForm::kBadItemCodeMessage});
    EXPECT_EQ(client.boxes()[0].type, "information");
    // The row stays in insert mode with the typed code kept, and the table keeps its 20 rows.
    EXPECT_EQ(state(client), "insert");
    EXPECT_EQ(client.find("UniDBGrid2").extra()["editValues"]["lcode"], code);
    EXPECT_EQ(scalar("SELECT count(*) FROM datalist"), "20");
    client.dismissAll();
    // The box is dismissed before cancel, so the next insert starts from browse.
    press(client, "cancel");
  }

  // An edit that spoils the code of an item is refused the same way.
  selectItem(client, "104");
  press(client, "edit");
  saveRow(client, {{"lcode", "10x"}});
  EXPECT_EQ(client.boxTexts(), std::vector<std::string>{TMainForm::kBadItemCodeMessage});
  EXPECT_EQ(state(client), "edit");
  EXPECT_EQ(client.find("UniDBGrid2").extra()["editValues"]["lcode"], "10x");
  client.dismissAll();
  press(client, "cancel");
  EXPECT_EQ(scalar("SELECT count(*) FROM datalist WHERE lcode = '104'"), "1");

  // One to three digits pass.
  for (const char* code : {"7", "300"}) {
    press(client, "insert");
    saveRow(client, {{"lcode", code}, {"lname", "ทดสอบ"}, {"cstat", "1"}});
    EXPECT_TRUE(client.boxes().empty()) << client.boxTexts()[0];
    EXPECT_EQ(state(client), "browse");
  }
  // Both passing codes are stored, expected in the order they were inserted.
  EXPECT_EQ(scalar("SELECT group_concat(lcode) FROM datalist WHERE lname = 'ทดสอบ'"), "7,300");
}

TEST_F(CatalogueTest, AnItemWithoutStatusIsRefusedByTheDatabaseAndStaysInInsertMode) {
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet5").activate();
  press(client, "insert");
  // No status is sent; the database refuses the row and the grid stays in insert mode.
  saveRow(client, {{"lcode", "212"}, {"lcase", "2"}, {"lname", "เงินกู้ใหม่"}, {"lsname", "กู้ใหม่"}});
  ASSERT_EQ(client.boxes().size(), 1u);
  EXPECT_EQ(client.boxes()[0].text, "กรุณาระบุ \"สถานะ\" ก่อนบันทึก");
  EXPECT_EQ(state(client), "insert");
  EXPECT_EQ(scalar("SELECT count(*) FROM datalist WHERE lcode = '212'"), "0");
  client.dismissAll();

  // Giving the status lets the same item through.
  saveRow(client, {{"cstat", "1"}});
  EXPECT_TRUE(client.boxes().empty()) << client.boxTexts()[0];
  EXPECT_EQ(state(client), "browse");
  EXPECT_EQ(scalar("SELECT lcase || '|' || lname || '|' || lsname || '|' || cstat FROM datalist "
                   "WHERE lcode = '212'"),
            "2|เงินกู้ใหม่|กู้ใหม่|1");
}

TEST_F(CatalogueTest, AnItemCoded200IsInTheCatalogueAndThePerItemListButInNeitherPersonList) {
  TestClient client(app());
  signInAs(client);
  TMainForm& f = form(client);
  client.find("UniTabSheet5").activate();
  selectItem(client, "200");
  // In UniDBGrid5, item 200 lists one person with 750.00.
  EXPECT_EQ(column(client, "UniDBGrid5", 2), std::vector<std::string>{"นายสมชาย ใจดี"});
  EXPECT_EQ(column(client, "UniDBGrid5", 3), std::vector<std::string>{"750.00"});

  // 650001 holds a line of item 200 in the month; the person lists leave it out.
  ASSERT_EQ(f.UniQuery1->value("code").asText(), "650001");
  ASSERT_EQ(scalar("SELECT count(*) FROM payment WHERE code = '650001' AND lcode = '200' AND "
                   "montid = '202207'"),
            "1");
  // Each of the four person lists holds rows, and none of them has a line of item 200.
  for (data::Query* list : {f.UniQuery3, f.UniQuery4, f.UniQuery7, f.UniQuery8}) {
    ASSERT_FALSE(list->isEmpty());
    for (int r = 0; r < list->recordCount(); ++r) {
      EXPECT_NE(list->valueAt(r, list->fieldIndex("lcode")).asText(), "200");
    }
  }
}

}  // namespace
}  // namespace workspace_test
