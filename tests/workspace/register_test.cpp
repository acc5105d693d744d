// The employee register: filters, the tool bar's edits and deletions, and
// the person page.
#include "session/main_module.h"
#include "workspace/password_box.h"
#include "workspace_fixture.h"

namespace workspace_test {
namespace {

using web::testing::TestClient;

// Adds two helpers for the register grid UniDBGrid1. Its column 0 is the code column, so codes
// returns the visible persons' codes in display order.
class RegisterTest : public WorkspaceFixture {
 protected:
  std::vector<std::string> codes(TestClient& client) { return column(client, "UniDBGrid1", 0); }
  void selectPerson(TestClient& client, const std::string& code) {
    selectByCode(client, "UniDBGrid1", code);
  }
};

// The eight persons of data group 01, in the order the register lists them. Tests compare against
// this list to show that a list is whole again or unchanged.
const std::vector<std::string> kGroup01 = {"650001", "650002", "650003", "650004",
                                           "650005", "650006", "650007", "650008"};

// Checks the field and title pairs in display order, comparing titles byte for byte because one
// title begins with a space. It then checks the first row's values in the same column order.
TEST_F(RegisterTest, GridShowsSixColumnsWithTheirTitles) {
  TestClient client(app());
  signInAs(client);
  const web::Json columns = client.find("UniDBGrid1").prop("columns");
  ASSERT_EQ(columns.size(), 6u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"code", "รหัส"},     {"name", "ชื่อ-สกุล"},      {"stname", "สถานะ"},
      {"pname", "ประเภท"}, {"DEPNAME", " หน่วยงาน"}, {"idcard", "บัตรประชาชน"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(columns[i]["field"], expected[i].first);
    EXPECT_EQ(columns[i]["title"], expected[i].second);
  }
  EXPECT_EQ(client.find("UniDBGrid1").extra()["rows"][0],
            (web::Json{"650001", "นายสมชาย ใจดี", "ปฏิบัติราชการ", "นักจัดการงานทั่วไป", "สำนักปลัด",
                       "3100500112231"}));
}

TEST_F(RegisterTest, OneFilterAtATimeOverTheFetchedRows) {
  // Two extra group 01 rows carry a quote, a percent sign and an underscore. The doubled quote is
  // SQL escaping, so the stored name is O'Neil 100%_x. If %, _ or the quote were read as patterns
  // or broke the statement, the one-character steps below would show both rows or fail.
  execute(
      "INSERT INTO employees (code, name, groupdata, idcard) VALUES "
      "('650090', 'O''Neil 100%_x', '01', '1111'), ('650091', 'ONeil 1000x', '01', '2222')");
  TestClient client(app());
  signInAs(client);
  struct Step {
    const char* box;
    const char* text;
    std::vector<std::string> shown;
  };
  // Ten rows: group 01 followed by the two inserted codes, which sort after it.
  const std::vector<std::string> all = [] {
    auto rows = kGroup01;
    rows.push_back("650090");
    rows.push_back("650091");
    return rows;
  }();
  // Steps run in order on one client; each types into its box and checks only the rows shown
  // afterwards. For example, "%" keeps just 650090 because the other name has no percent sign,
  // while "neil" keeps both, so matching ignores case. The step with surrounding spaces and a tab
  // still finds 650001.
  const Step steps[] = {
      {"UniEdit1", "0001", {"650001"}},
      // A second box's filter replaces the first one's, whose text stays.
      {"UniEdit2", "นางสาว", {"650002", "650006"}},
      // Emptying any box shows every row, though another box holds text.
      {"UniEdit1", "", all},
      {"UniEdit2", "  ใจดี \t", {"650001"}},
      // Typed characters are taken literally.
      {"UniEdit2", "O'N", {"650090"}},
      {"UniEdit2", "%", {"650090"}},
      {"UniEdit2", "0%_", {"650090"}},
      {"UniEdit2", "_", {"650090"}},
      {"UniEdit2", "neil", {"650090", "650091"}},
      {"UniEdit3", "222", {"650091"}},
      {"UniEdit5", "กองคลัง", {"650002", "650006"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.box) + " " + step.text);
    client.find(step.box).type(step.text);
    EXPECT_EQ(codes(client), step.shown);
  }
}

TEST_F(RegisterTest, ClearFiltersEmptiesEveryBoxAndShowsAllRows) {
  TestClient client(app());
  signInAs(client);
  // UniEdit2 is typed twice so that its filter is the active one while UniEdit1 still holds text.
  // clearFilters must then empty both boxes, not only the one that filters.
  client.find("UniEdit2").type("นาย");
  client.find("UniEdit1").type("65000");
  client.find("UniEdit2").type("นาย");
  // With the second box's filter active, four persons are listed.
  ASSERT_EQ(codes(client).size(), 4u);
  client.find("UniDBGrid1").raise("clearFilters");
  EXPECT_EQ(codes(client), kGroup01);
  EXPECT_EQ(client.find("UniEdit1").text(), "");
  EXPECT_EQ(client.find("UniEdit2").text(), "");
  // The dataset itself must drop its filter, not merely show all rows.
  EXPECT_FALSE(form(client).UniQuery1->filtered());
}

TEST_F(RegisterTest, RefreshRereadsTheGroupAndKeepsTheFilter) {
  TestClient client(app());
  signInAs(client);
  client.find("UniEdit2").type("นางสาว");
  // The row is inserted after the filter was typed. The open list must not show it until the
  // refresh button UniBitBtn2 fetches the group again, and the refetch must keep applying the
  // box's text.
  execute(
      "INSERT INTO employees (code, name, groupdata) VALUES ('650099', 'นางสาวใหม่ มาทีหลัง', '01')");
  EXPECT_EQ(codes(client), (std::vector<std::string>{"650002", "650006"}));
  client.find("UniBitBtn2").click();
  EXPECT_EQ(codes(client), (std::vector<std::string>{"650002", "650006", "650099"}));
  EXPECT_EQ(client.find("UniEdit2").text(), "นางสาว");
}

TEST_F(RegisterTest, InsertStartsEmptyButForTheGroupAndPostWritesOnlyThePersonsColumns) {
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet1").activate();
  // UniBitBtn4 is the insert button, following the tool bar order given in
  // ToolBarButtonsFollowTheListsState.
  client.find("UniBitBtn4").click();
  TMainForm& f = form(client);
  ASSERT_EQ(f.UniQuery1->state(), data::DatasetState::Insert);
  // Only the data group is preset: the user's own, so the person shows in
  // the register once saved.
  for (int i = 0; i < f.UniQuery1->fieldCount(); ++i) {
    // groupdata is skipped because it alone is preset; every other field of the new row must be
    // null.
    if (f.UniQuery1->fieldDef(i).name == "groupdata") continue;
    EXPECT_TRUE(f.UniQuery1->value(i).isNull()) << f.UniQuery1->fieldDef(i).name;
  }
  EXPECT_EQ(f.UniQuery1->value("groupdata").asText(), "01");
  EXPECT_EQ(client.find("UniDBEdit7").text(), "");

  client.find("UniDBEdit1").type("650100");
  client.find("UniDBEdit5").type("นายใหม่ ทดสอบ");
  client.find("UniDBEdit3").type("1234567890123");
  // Lookup boxes are set by raising their choose event with a key, as the browser would. The keys
  // are the stored column values checked below.
  client.find("UniDBLookupComboBox5").raise("choose", {{"key", "P02"}});
  client.find("UniDBLookupComboBox2").raise("choose", {{"key", "2"}});
  client.find("UniDBLookupComboBox6").raise("choose", {{"key", "03"}});
  client.find("UniDBLookupComboBox7").raise("choose", {{"key", "01"}});
  client.find("UniDBEdit7").type("pw#1");
  // The two position boxes edit one column.
  EXPECT_EQ(client.find("UniDBLookupComboBox1").prop("key"), "P02");
  client.find("UniBitBtn6").click();
  // gtest evaluates the streamed message only when the assertion fails. So boxTexts()[0] is read
  // only when a box exists, and it shows why the post was refused.
  ASSERT_TRUE(client.boxes().empty()) << client.boxTexts()[0];

  // SQL concatenation with || yields NULL if any part is NULL, so this single comparison proves
  // that every listed column was written.
  EXPECT_EQ(scalar("SELECT name || '|' || positionid || '|' || status || '|' || dept || '|' || "
                   "groupdata || '|' || idcard || '|' || password FROM employees "
                   "WHERE code = '650100'"),
            "นายใหม่ ทดสอบ|P02|2|03|01|1234567890123|pw#1");
  // Columns the page does not set stay NULL. coalesce turns each NULL into none, so the two
  // untouched columns give nonenone.
  EXPECT_EQ(scalar("SELECT coalesce(salary, 'none') || coalesce(types, 'none') FROM employees "
                   "WHERE code = '650100'"),
            "nonenone");

  // An edit writes the changed column and leaves the untouched password.
  client.find("UniBitBtn5").click();
  // In edit mode a stored password is shown only as the placeholder. Posting without typing in the
  // box must leave pw#1 in the table.
  EXPECT_EQ(client.find("UniDBEdit7").text(), StoredPasswordBox::kPlaceholder);
  client.find("UniDBEdit2").type("09-0909-009");
  client.find("UniBitBtn6").click();
  EXPECT_EQ(scalar("SELECT employid || '|' || password FROM employees WHERE code = '650100'"),
            "09-0909-009|pw#1");
}

TEST_F(RegisterTest, PasswordAndUnboundTaxpayerBoxNeverCarryStoredValues) {
  // The secret is stored before the session starts, so it is already present in the first fetch.
  execute("UPDATE employees SET password = 'Secret#77' WHERE code = '650002'");
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet1").activate();
  selectPerson(client, "650002");
  // Nothing sent to the browser carries the stored password.
  EXPECT_EQ(form(client).render().dump().find("Secret#77"), std::string::npos);
  EXPECT_EQ(client.find("UniDBEdit7").text(), StoredPasswordBox::kPlaceholder);
  selectPerson(client, "650001");
  // A person without a stored password gets an empty box rather than the placeholder.
  EXPECT_EQ(client.find("UniDBEdit7").text(), "");
  // UniDBEdit6 is not bound to a column and refuses typing with std::logic_error; its text must
  // stay empty afterwards.
  EXPECT_THROW(client.find("UniDBEdit6").type("123"), std::logic_error);
  EXPECT_EQ(client.find("UniDBEdit6").text(), "");

  // Outside edit mode the password box takes nothing; in it, typing replaces.
  selectPerson(client, "650002");
  // Typing into the password box while browsing throws. After the edit button UniBitBtn5, the
  // typed text replaces the stored one on post, and the box then shows the placeholder again.
  EXPECT_THROW(client.find("UniDBEdit7").type("x"), std::logic_error);
  client.find("UniBitBtn5").click();
  client.find("UniDBEdit7").type("Changed#1");
  client.find("UniBitBtn6").click();
  EXPECT_EQ(scalar("SELECT password FROM employees WHERE code = '650002'"), "Changed#1");
  EXPECT_EQ(client.find("UniDBEdit7").text(), StoredPasswordBox::kPlaceholder);
}

TEST_F(RegisterTest, NeitherTypingNorTheGridStartsEditingWithoutTheEditButton) {
  TestClient client(app());
  signInAs(client);
  // A double click on a row and a row editor's post from a browsing list.
  client.find("UniDBGrid1").raise("edit");
  client.find("UniDBGrid1").raise("post", {{"values", {{"name", "ชื่อใหม่"}}}});
  client.find("UniTabSheet1").activate();
  EXPECT_THROW(client.find("UniDBEdit5").type("ชื่อใหม่"), std::logic_error);
  EXPECT_EQ(form(client).UniQuery1->state(), data::DatasetState::Browse);
  EXPECT_EQ(scalar("SELECT name FROM employees WHERE code = '650001'"), "นายสมชาย ใจดี");

  // After the edit button the row editor's values are stored.
  client.find("UniTabSheet4").activate();
  client.find("UniBitBtn5").click();
  client.find("UniDBGrid1").raise("post", {{"values", {{"name", "ชื่อใหม่"}}}});
  EXPECT_EQ(scalar("SELECT name FROM employees WHERE code = '650001'"), "ชื่อใหม่");
}

TEST_F(RegisterTest, APersonMovedToAnotherGroupLeavesAfterRefresh) {
  TestClient client(app());
  signInAs(client);
  client.find("UniTabSheet1").activate();
  client.find("UniTabSheet4").activate();
  selectPerson(client, "650004");
  client.find("UniBitBtn5").click();
  client.find("UniTabSheet1").activate();
  // Moves 650004 to data group 02 by choosing that key in the group lookup.
  client.find("UniDBLookupComboBox7").raise("choose", {{"key", "02"}});
  client.find("UniBitBtn6").click();
  EXPECT_EQ(scalar("SELECT groupdata FROM employees WHERE code = '650004'"), "02");
  // Saving does not remove the row from the open list. Only the refresh button, which reads group
  // 01 again, drops it.
  EXPECT_EQ(codes(client), kGroup01);
  client.find("UniBitBtn2").click();
  EXPECT_EQ(codes(client), (std::vector<std::string>{"650001", "650002", "650003", "650005",
                                                     "650006", "650007", "650008"}));
}

TEST_F(RegisterTest, DeletionWaitsForOkAndKeepsThePersonsPaymentLines) {
  TestClient client(app());
  signInAs(client);
  // The payment line count is kept as text, as scalar returns it. It must be nonzero so that the
  // final comparison shows the lines survived rather than never existed.
  const std::string lines = scalar("SELECT count(*) FROM payment WHERE code = '650003'");
  ASSERT_NE(lines, "0");
  selectPerson(client, "650003");

  client.find("UniBitBtn1").click();
  // The delete button only opens a confirmation box offering No and OK; the row stays until the
  // box is answered.
  ASSERT_EQ(client.boxes().size(), 1u);
  EXPECT_EQ(client.boxes()[0].text, "ยืนยันการลบข้อมูล\nกดปุ่ม ตกลง");
  EXPECT_EQ(client.boxes()[0].type, "confirmation");
  EXPECT_EQ(client.boxes()[0].results, (std::vector<int>{web::mrNo, web::mrOk}));
  // Nothing is deleted before the answer.
  EXPECT_EQ(scalar("SELECT count(*) FROM employees WHERE code = '650003'"), "1");
  // Answering No leaves both the list and the table as they were.
  client.answer(web::mrNo);
  EXPECT_EQ(codes(client), kGroup01);
  EXPECT_EQ(scalar("SELECT count(*) FROM employees WHERE code = '650003'"), "1");

  client.find("UniBitBtn1").click();
  client.answer(web::mrOk);
  EXPECT_EQ(codes(client), (std::vector<std::string>{"650001", "650002", "650004", "650005",
                                                     "650006", "650007", "650008"}));
  EXPECT_EQ(scalar("SELECT count(*) FROM employees WHERE code = '650003'"), "0");
  // Deleting the person leaves that person's payment lines untouched.
  EXPECT_EQ(scalar("SELECT count(*) FROM payment WHERE code = '650003'"), lines);
}

// The answer may come after the user moved on: it deletes the person it asked
// about, never the one now current, and nobody once the list was fetched anew.
TEST_F(RegisterTest, ADeletionAnsweredAfterAMoveDeletesThePersonAskedAboutOrNobody) {
  TestClient client(app());
  signInAs(client);
  // The box is opened for 650003, then the user moves to 650005 before answering. OK still deletes
  // 650003, and 650005 stays current afterwards.
  selectPerson(client, "650003");
  client.find("UniBitBtn1").click();
  ASSERT_EQ(client.boxes().size(), 1u);
  selectPerson(client, "650005");
  client.answer(web::mrOk);
  EXPECT_EQ(scalar("SELECT count(*) FROM employees WHERE code = '650003'"), "0");
  EXPECT_EQ(scalar("SELECT count(*) FROM employees WHERE code = '650005'"), "1");
  EXPECT_EQ(codes(client), (std::vector<std::string>{"650001", "650002", "650004", "650005",
                                                     "650006", "650007", "650008"}));
  EXPECT_EQ(form(client).UniQuery1->value("code").asText(), "650005");

  // Fetched anew (the refresh button) before the answer: the row asked about
  // is gone, so nobody is deleted.
  selectPerson(client, "650006");
  client.find("UniBitBtn1").click();
  ASSERT_EQ(client.boxes().size(), 1u);
  // Refreshing between the question and the answer fetches the list again. After that, OK deletes
  // nobody, and both 650005 and 650006 remain.
  client.find("UniBitBtn2").click();
  client.answer(web::mrOk);
  EXPECT_EQ(scalar("SELECT count(*) FROM employees WHERE code IN ('650005', '650006')"), "2");
  EXPECT_EQ(codes(client), (std::vector<std::string>{"650001", "650002", "650004", "650005",
                                                     "650006", "650007", "650008"}));
}

TEST_F(RegisterTest, ToolBarButtonsFollowTheListsState) {
  TestClient client(app());
  signInAs(client);
  // Builds one character per button from UniBitBtn1 to UniBitBtn7, with 1 meaning enabled, in the
  // order of the legend below.
  const auto enabled = [&] {
    std::string e;
    for (int i = 1; i <= 7; ++i) {
      e += client.find("UniBitBtn" + std::to_string(i)).enabled() ? '1' : '0';
    }
    return e;
  };
  // delete, refresh, cancel, insert, edit, post, print
  EXPECT_EQ(enabled(), "1101101");
  // In edit mode, edit turns off while cancel and post turn on, giving 1111011 against 1101101
  // while browsing. Cancel (UniBitBtn3) restores the browsing pattern.
  client.find("UniBitBtn5").click();
  EXPECT_EQ(enabled(), "1111011");
  client.find("UniBitBtn3").click();
  EXPECT_EQ(enabled(), "1101101");
  // An empty list has nobody to delete.
  client.find("UniEdit1").type("nobody");
  EXPECT_FALSE(client.find("UniBitBtn1").enabled());
  EXPECT_TRUE(client.find("UniBitBtn4").enabled());
}

TEST_F(RegisterTest, SortingOrdersTheListOnTheServerAndKeepsTheCurrentPerson) {
  TestClient client(app());
  signInAs(client);
  selectPerson(client, "650004");
  // A descending sort on name is raised on the grid, and the current record must still be 650004.
  // After first(), the dataset's first row must match the grid's first row, which shows the order
  // is the dataset's own.
  client.find("UniDBGrid1").raise("sort", {{"field", "name"}, {"desc", true}});
  TMainForm& f = form(client);
  EXPECT_EQ(f.UniQuery1->value("code").asText(), "650004");
  f.UniQuery1->first();
  EXPECT_EQ(f.UniQuery1->value("code").asText(), codes(client).front());
  EXPECT_EQ(codes(client).front(), "650007");  // นายอนุชา sorts last ascending
}

}  // namespace
}  // namespace workspace_test
