// The workspace's frame: what its creation opens, the month search and the
// pages that come to the front together.
#include "session/main_module.h"
#include "workspace_fixture.h"

namespace workspace_test {
namespace {

using web::testing::TestClient;

class ShellTest : public WorkspaceFixture {};

std::vector<std::string> distinct(const std::vector<std::string>& values) {
  std::vector<std::string> out;
  for (const auto& v : values) {
    if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  }
  return out;
}

// The month keys of the lines a list holds.
std::vector<std::string> monthsOf(data::Query& list) {
  std::vector<std::string> months;
  const int index = list.fieldIndex("montid");
  for (int r = 0; r < list.recordCount(); ++r) months.push_back(list.valueAt(r, index).asText());
  return distinct(months);
}

TEST_F(ShellTest, CreationOpensEveryListOnJuly2022AndShowsTheUser) {
  TestClient client(app());
  signInAs(client);
  TMainForm& f = form(client);
  TUniMainModule& m = module(client);

  EXPECT_EQ(client.formCaption(), "บริการพิมพ์สลิปเงินเดือน บุคลากรองค์การบริหารส่วนจังหวัดเควนดาร์");
  EXPECT_EQ(client.find("UniDateTimePicker1").text(), "07/2022");
  EXPECT_EQ(f.monthKey(), "202207");
  EXPECT_EQ(client.find("UniLabel7").caption(), "User : นางสาวจิราพร วงศ์ใหญ่");

  EXPECT_EQ(client.activePage("UniPageControl2"), "UniTabSheet4");
  EXPECT_EQ(client.activePage("UniPageControl1"), "UniTabSheet2");
  EXPECT_EQ(client.activePage("UniPageControl3"), "UniTabSheet6");
  EXPECT_EQ(client.activePage("UniPageControl4"), "UniTabSheet9");

  // The register holds the group's eight persons; the first is current and
  // the entry lists show that person's lines of July 2022.
  EXPECT_EQ(column(client, "UniDBGrid1", 0),
            (std::vector<std::string>{"650001", "650002", "650003", "650004", "650005", "650006",
                                      "650007", "650008"}));
  EXPECT_EQ(f.UniQuery1->value("code").asText(), "650001");
  for (data::Query* list : {f.UniQuery3, f.UniQuery4, f.UniQuery9}) {
    ASSERT_TRUE(list->active());
    EXPECT_FALSE(list->isEmpty());
    EXPECT_EQ(monthsOf(*list), std::vector<std::string>{"202207"});
  }
  EXPECT_EQ(f.UniQuery3->value("code").asText(), "650001");
  for (data::Query* list : {f.UniQuery2, f.UniQuery5, f.UniQuery6, f.UniQuery7, f.UniQuery8}) {
    EXPECT_TRUE(list->active() && !list->isEmpty());
  }
  for (data::Query* list : {&m.UniQuery11, &m.UniQuery12, &m.UniQuery13}) {
    EXPECT_TRUE(list->active() && !list->isEmpty());
  }
  EXPECT_EQ(m.UniQuery14.recordCount(), 8);
}

TEST_F(ShellTest, StatusBandShowsTheNameExactlyAsStored) {
  execute("UPDATE musr SET USRNAME = '  ชื่อ  มีช่องว่าง ' WHERE USRCODE = 'U001'");
  TestClient client(app());
  signInAs(client);
  EXPECT_EQ(client.find("UniLabel7").caption(), "User :   ชื่อ  มีช่องว่าง ");
}

TEST_F(ShellTest, AFailingStepStopsTheStepsAfterItAndTheSessionGoesOn) {
  // Step 11 reopens the data group list last of its three; the person list
  // of step 12 and the status band of step 13 stay undone.
  execute("DROP TABLE SRgroup");
  TestClient client(app());
  signIn(client, "payroll1", "1234");
  ASSERT_EQ(client.formName(), "MainForm");
  ASSERT_EQ(client.boxes().size(), 1u);
  EXPECT_EQ(client.boxes()[0].type, "error");
  EXPECT_NE(client.boxes()[0].text.find("SRgroup"), std::string::npos);

  TMainForm& f = form(client);
  TUniMainModule& m = module(client);
  EXPECT_TRUE(f.UniQuery8->active());
  EXPECT_TRUE(m.UniQuery12.active());
  EXPECT_FALSE(m.UniQuery13.active());
  EXPECT_TRUE(m.UniQuery14.isEmpty());
  EXPECT_EQ(client.find("UniLabel7").caption(), "User ");

  // The session still answers: the register works.
  client.dismissAll();
  client.find("UniEdit1").type("650002");
  EXPECT_EQ(column(client, "UniDBGrid1", 0), std::vector<std::string>{"650002"});
  EXPECT_FALSE(client.ended());
}

TEST_F(ShellTest, PickingAMonthAloneChangesNothingAndTheSearchReloadsTheMonthlyLists) {
  TestClient client(app());
  signInAs(client);
  TMainForm& f = form(client);
  client.find("UniEdit2").type("นาง");
  client.find("UniDBGrid1").raise("select", {{"row", 2}});
  const std::vector<std::string> registerRows = column(client, "UniDBGrid1", 0);
  ASSERT_EQ(registerRows.size(), 4u);
  const std::string person = f.UniQuery1->value("code").asText();
  // An item paid every month, so that the per-item list has lines in both.
  ASSERT_TRUE(f.UniQuery2->locate("lcode", data::Value("101")));

  client.find("UniDateTimePicker1").pick(data::DateTime::date(2022, 8, 31));
  EXPECT_EQ(client.find("UniDateTimePicker1").text(), "08/2022");
  for (data::Query* list : {f.UniQuery3, f.UniQuery4, f.UniQuery9}) {
    EXPECT_EQ(list->params().byName("montid").value.asText(), "202207");
    EXPECT_EQ(monthsOf(*list), std::vector<std::string>{"202207"});
  }

  client.find("UniButton4").click();
  for (data::Query* list : {f.UniQuery3, f.UniQuery4, f.UniQuery9}) {
    EXPECT_EQ(list->params().byName("montid").value.asText(), "202208");
    EXPECT_EQ(monthsOf(*list), std::vector<std::string>{"202208"});
  }
  // The lines are still the selected person's; the register kept its rows,
  // its selection and its filter, and no tab moved.
  EXPECT_EQ(f.UniQuery3->value("code").asText(), person);
  EXPECT_EQ(column(client, "UniDBGrid1", 0), registerRows);
  EXPECT_EQ(currentRow(client, "UniDBGrid1"), 2);
  EXPECT_TRUE(f.UniQuery1->filtered());
  EXPECT_EQ(client.activePage("UniPageControl1"), "UniTabSheet2");
  EXPECT_EQ(client.activePage("UniPageControl2"), "UniTabSheet4");
}

TEST_F(ShellTest, ATabBroughtToTheFrontBringsItsPartnerPage) {
  struct Case {
    std::vector<std::string> before;  // tabs the user brings forward first
    std::string tab;
    std::string left;   // UniPageControl2
    std::string right;  // UniPageControl1
    std::string inner;  // UniPageControl3
  };
  const Case cases[] = {
      {{"UniTabSheet5"}, "UniTabSheet1", "UniTabSheet4", "UniTabSheet1", "UniTabSheet7"},
      {{"UniTabSheet5"}, "UniTabSheet3", "UniTabSheet4", "UniTabSheet3", "UniTabSheet7"},
      {{"UniTabSheet1"}, "UniTabSheet4", "UniTabSheet4", "UniTabSheet2", "UniTabSheet6"},
      {{"UniTabSheet7"}, "UniTabSheet4", "UniTabSheet4", "UniTabSheet2", "UniTabSheet6"},
      // The item data tab switches only the inner page of the accounts tab.
      {{"UniTabSheet1"}, "UniTabSheet5", "UniTabSheet5", "UniTabSheet1", "UniTabSheet7"},
      {{}, "UniTabSheet5", "UniTabSheet5", "UniTabSheet2", "UniTabSheet7"},
      {{"UniTabSheet5"}, "UniTabSheet6", "UniTabSheet4", "UniTabSheet2", "UniTabSheet6"},
      {{}, "UniTabSheet7", "UniTabSheet5", "UniTabSheet2", "UniTabSheet7"},
      // No rule for the accounts tab itself.
      {{"UniTabSheet5", "UniTabSheet1"},
       "UniTabSheet2",
       "UniTabSheet4",
       "UniTabSheet2",
       "UniTabSheet7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    TestClient client(app());
    signInAs(client);
    for (const auto& tab : c.before) client.find(tab).activate();
    client.find(c.tab).activate();
    EXPECT_EQ(client.activePage("UniPageControl2"), c.left);
    EXPECT_EQ(client.activePage("UniPageControl1"), c.right);
    EXPECT_EQ(client.activePage("UniPageControl3"), c.inner);
    EXPECT_EQ(client.activePage("UniPageControl4"), "UniTabSheet9");
  }
}

TEST_F(ShellTest, TabCaptionsAreExact) {
  TestClient client(app());
  signInAs(client);
  const std::pair<const char*, const char*> captions[] = {
      {"UniTabSheet4", "บุคลากร"},          {"UniTabSheet5", "ข้อมูลรายการ"},
      {"UniTabSheet1", "ข้อมูลบุคคลกร"},      {"UniTabSheet2", "บัญชีรายรับจ่าย"},
      {"UniTabSheet6", "บันทึกรายคน"},       {"UniTabSheet7", "บันทึกตามรายการ"},
      {"UniTabSheet3", "เอกสารประจำเดือน"}, {"UniTabSheet8", "รายบุคคล"},
      {"UniTabSheet9", " ข้อมูลรายการ "},
  };
  for (const auto& [tab, caption] : captions) EXPECT_EQ(client.find(tab).caption(), caption);
  EXPECT_EQ(client.find("UniButton4").caption(), "ค้นหา");
  EXPECT_EQ(client.find("UniLabel2").caption(), "กำหนดเดือนปี");
}

}  // namespace
}  // namespace workspace_test
