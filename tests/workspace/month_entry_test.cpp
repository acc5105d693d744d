// The month is hard to get wrong: the picker takes only months that exist
// and keeps its last one otherwise, Enter in it searches, and a line's month
// must be a month key.
#include "workspace_fixture.h"

namespace workspace_test {
namespace {

using web::Json;
using web::testing::TestClient;

constexpr const char* kBadPickerMonth =
    "เดือนไม่ถูกต้อง กรุณาพิมพ์เดือน 01 ถึง 12 ตามด้วยปี ค.ศ. 4 หลัก เช่น 07/2022";
constexpr const char* kBadLineMonth = "ปี เดือน ต้องเป็นปี ค.ศ. 4 หลักตามด้วยเดือน 01 ถึง 12 เช่น 202207";

class MonthEntryTest : public WorkspaceFixture {
 protected:
  static void typeInPicker(TestClient& client, const std::string& text) {
    client.find("UniDateTimePicker1").raise("change", {{"text", text}});
  }
};

TEST_F(MonthEntryTest, ThePickerRefusesAMonthThatDoesNotExistAndKeepsItsLastOne) {
  struct Case {
    const char* typed;
    const char* shown;  // null: refused, the last month stays
  };
  const Case cases[] = {
      {"13/2022", nullptr}, {"00/2022", nullptr},  {"08/2565", nullptr},
      {"abc", nullptr},     {"08/22", nullptr},    {"8/2022/1", nullptr},
      {"", nullptr},        {"8/2022", "08/2022"}, {" 12/2021 ", "12/2021"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TestClient client(app());
    signInAs(client);
    TMainForm& f = form(client);
    typeInPicker(client, c.typed);
    if (c.shown) {
      EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().front();
      EXPECT_EQ(client.find("UniDateTimePicker1").text(), c.shown);
    } else {
      EXPECT_EQ(client.boxTexts(), std::vector<std::string>{kBadPickerMonth});
      EXPECT_EQ(client.find("UniDateTimePicker1").text(), "07/2022");
      EXPECT_EQ(f.monthKey(), "202207");
    }
    // Typing alone searches nothing: the lists stay on the month they show.
    EXPECT_EQ(f.listedMonth(), "202207");
  }
}

TEST_F(MonthEntryTest, EnterInThePickerSearchesTheTypedMonthUnlessItIsRefused) {
  TestClient client(app());
  signInAs(client);
  TMainForm& f = form(client);
  web::testing::View picker = client.find("UniDateTimePicker1");

  picker.raise("enter", {{"text", "13/2022"}});
  EXPECT_EQ(client.boxTexts(), std::vector<std::string>{kBadPickerMonth});
  EXPECT_EQ(f.listedMonth(), "202207");
  client.dismissAll();

  picker.raise("enter", {{"text", "08/2022"}});
  EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().front();
  EXPECT_EQ(f.listedMonth(), "202208");
  for (data::Query* list : {f.UniQuery3, f.UniQuery4, f.UniQuery9})
    EXPECT_EQ(list->params().value("montid").asText(), "202208");
  for (const char* grid : {"UniDBGrid3", "UniDBGrid4"}) {
    const std::vector<std::string> months = column(client, grid, 0);
    EXPECT_FALSE(months.empty()) << grid;
    for (const std::string& month : months) EXPECT_EQ(month, "202208") << grid;
  }

  // A month picked from the calendar is searched by Enter without typing.
  client.find("UniDateTimePicker1").pick(data::DateTime::date(2022, 6, 1));
  EXPECT_EQ(f.listedMonth(), "202208");
  picker.raise("enter");
  EXPECT_EQ(f.listedMonth(), "202206");
}

TEST_F(MonthEntryTest, ALinesMonthThatIsNoMonthKeyIsRefusedAndStaysAsTyped) {
  // The per-item grid shows its list's month and takes none typed.
  for (const char* month : {"256508", "08/2565", "202213", "202200", "2022-8"}) {
    SCOPED_TRACE(month);
    TestClient client(app());
    signInAs(client);
    const std::string before = scalar("SELECT COUNT(*) FROM payment");
    client.find("UniDBNavigator2").raise("press", {{"button", "insert"}});
    client.find("UniDBGrid3")
        .raise("post", {{"values",
                         {{"montid", month},
                          {"lookupLcode", {{"key", "104"}, {"text", ""}}},
                          {"money", "9"}}}});
    EXPECT_EQ(client.boxTexts(), std::vector<std::string>{kBadLineMonth});
    const Json& editor = client.find("UniDBGrid3").extra();
    EXPECT_EQ(editor["state"], "insert");
    EXPECT_EQ(editor["editValues"]["montid"], month);
    EXPECT_EQ(editor["editValues"]["money"], "9.00");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM payment"), before);
  }
}

}  // namespace
}  // namespace workspace_test
