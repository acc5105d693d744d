// What the database refuses reaches the user in Thai, naming the column as
// the page shows it; the typed row stays in its editor and the log keeps the
// database's own words.
#include "workspace_fixture.h"

namespace workspace_test {
namespace {

using web::Json;
using web::testing::TestClient;

// Adds nothing to WorkspaceFixture; the tests use its app(), signInAs, scalar, logLines,
// selectByCode and form helpers.
class DatabaseErrorsTest : public WorkspaceFixture {};

TEST_F(DatabaseErrorsTest, ACatalogueRowTheDatabaseRefusesIsToldInThaiAndKept) {
  struct Case {
    const char* what;
    Json values;
    const char* message;
    // Only a fragment is matched, since the log holds the database's full message, not the Thai
    // one.
    const char* logged;  // part of the database's own message
    // false: a value the dataset cannot take leaves the editor with the row as
    // the dataset holds it.
    bool keepsTyped = true;
  };
  // Thirty-one characters, one more than the 30 the short-name message allows, so the database
  // refuses lsname.
  const std::string tooLongShortName(31, 'x');
  const Case cases[] = {
      {"duplicate code",
       {{"lcode", "104"}, {"lname", "ซ้ำ"}, {"cstat", "✓"}},
       "\"รหัสรายการ\" นี้มีอยู่แล้ว กรุณาใช้รหัสอื่น",
       "UNIQUE constraint failed: datalist.lcode"},
      {"no status",
       {{"lcode", "212"}, {"lname", "ไม่มีสถานะ"}},
       "กรุณาระบุ \"สถานะ\" ก่อนบันทึก",
       "NOT NULL constraint failed: datalist.cstat"},
      {"short name too long",
       {{"lcode", "213"}, {"lname", "ยาว"}, {"lsname", tooLongShortName}, {"cstat", "✓"}},
       "\"คำย่อ\" ยาวเกินไป พิมพ์ได้ไม่เกิน 30 ตัวอักษร กรุณาแก้ไขแล้วบันทึกอีกครั้ง",
       "column 'lsname'"},
      {"a group that is no number",
       {{"lcode", "214"}, {"lcase", "สอง"}, {"lname", "กลุ่มผิด"}, {"cstat", "✓"}},
       "อ่านค่าที่พิมพ์ไม่ได้ ช่องนี้รับเฉพาะตัวเลขหรือวันที่ตามชนิดของช่อง กรุณาแก้ไขแล้วบันทึกอีกครั้ง",
       "(UnicodeString) into type",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh client, so a refused insert left open by one case never carries into
    // the next.
    TestClient client(app());
    signInAs(client);
    client.find("UniTabSheet5").activate();
    // The row count before the insert; comparing it afterwards shows that the refused row was not
    // stored.
    const std::string items = scalar("SELECT count(*) FROM datalist");
    client.find("UniDBNavigator1").raise("press", {{"button", "insert"}});
    client.find("UniDBGrid2").raise("post", {{"values", c.values}});
    // Exactly one box, and it holds the Thai text; the database's own wording must not reach the
    // user.
    EXPECT_EQ(client.boxTexts(), std::vector<std::string>{c.message});
    const Json& editor = client.find("UniDBGrid2").extra();
    EXPECT_EQ(editor["state"], "insert");
    // When keepsTyped is false, as for the group typed as Thai words, only the insert state is
    // checked, not the typed values.
    if (c.keepsTyped) {
      for (const auto& [field, text] : c.values.items())
        EXPECT_EQ(editor["editValues"][field], text) << field;
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM datalist"), items);
    // A non-empty result shows the database's refusal was still written to the log.
    EXPECT_FALSE(logLines(c.logged).empty());
  }
}

TEST_F(DatabaseErrorsTest, APersonTheDatabaseRefusesIsToldByTheLabelsOfThePersonPage) {
  struct Case {
    const char* box;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"UniDBEdit5", std::string(17, 'a') + "ชื่อยาวเกินกว่าห้าสิบตัวอักษรแน่นอน",
       "\"ชื่อ-สกุล\" ยาวเกินไป พิมพ์ได้ไม่เกิน 50 ตัวอักษร กรุณาแก้ไขแล้วบันทึกอีกครั้ง"},
      {"UniDBEdit4", "1234567890123456",
       "\"เลขที่บัญชีธนาคาร\" ยาวเกินไป พิมพ์ได้ไม่เกิน 15 ตัวอักษร กรุณาแก้ไขแล้วบันทึกอีกครั้ง"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    TestClient client(app());
    signInAs(client);
    selectByCode(client, "UniDBGrid1", "650004");
    client.find("UniBitBtn5").click();
    client.find("UniTabSheet1").activate();
    client.find(c.box).type(c.text);
    client.find("UniBitBtn6").click();
    EXPECT_EQ(client.boxTexts(), std::vector<std::string>{c.message});
    // The query stays in Edit and the box keeps the typed text, so the user can shorten it and
    // save again.
    EXPECT_EQ(form(client).UniQuery1->state(), data::DatasetState::Edit);
    EXPECT_EQ(client.find(c.box).text(), c.text);
    EXPECT_FALSE(logLines("String or binary data would be truncated").empty());
  }
}

}  // namespace
}  // namespace workspace_test
