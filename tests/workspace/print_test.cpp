// The print button: the register as it stands, one slip per person, as a
// new PDF of the session shown in the documents tab.
#include <filesystem>

#include "pdf_reader.h"
#include "web/internal/session.h"
#include "workspace_fixture.h"

namespace workspace_test {
namespace {

using web::testing::TestClient;

// Drives the print button UniBitBtn7 and reads back the document that UniURLFrame1 is set to show.
class PrintTest : public WorkspaceFixture {
 protected:
  // Prints and gives the path of the document the frame now shows.
  std::filesystem::path print(TestClient& client) {
    client.find("UniBitBtn7").click();
    // Any box here means the print was refused or failed.
    EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().at(0);
    return documentOf(client);
  }
  std::filesystem::path documentOf(TestClient& client) {
    const std::string url = client.find("UniURLFrame1").prop("url").get<std::string>();
    const auto name = url.substr(url.rfind('/') + 1);
    // cacheFile resolves a name only inside this session's cache; otherwise it gives nothing, and
    // an empty path comes back.
    const auto path = client.session().cacheFile(name);
    return path ? *path : std::filesystem::path();
  }
  // Words read from a PDF carry their page; true only when some word on that page equals text
  // exactly.
  static bool has(const std::vector<report::testing::PdfLine>& words, int page,
                  const std::string& text) {
    for (const auto& w : words) {
      if (w.page == page && w.text == text) return true;
    }
    return false;
  }
};

TEST_F(PrintTest, EachPrintMakesANewDocumentShownInTheDocumentsTab) {
  TestClient client(app());
  signInAs(client);
  const auto first = print(client);
  const std::string firstUrl = client.find("UniURLFrame1").prop("url");
  ASSERT_TRUE(std::filesystem::exists(first));
  // Eight pages, one slip for each of the group's eight persons.
  EXPECT_EQ(report::testing::pdfPageCount(first), 8);
  // The documents tab comes to the front; its inner page stays as it was.
  EXPECT_EQ(client.activePage("UniPageControl1"), "UniTabSheet3");
  EXPECT_EQ(client.activePage("UniPageControl4"), "UniTabSheet9");

  // A different inner page is made active, to show the print leaves UniPageControl4 on whatever
  // page it had.
  client.find("UniTabSheet8").activate();
  const auto second = print(client);
  EXPECT_NE(client.find("UniURLFrame1").prop("url"), firstUrl);
  // Each print writes a new file and keeps the earlier one.
  EXPECT_NE(second, first);
  EXPECT_TRUE(std::filesystem::exists(first));
  EXPECT_TRUE(std::filesystem::exists(second));
  EXPECT_EQ(client.activePage("UniPageControl4"), "UniTabSheet8");
}

TEST_F(PrintTest, TheFilteredRegisterGivesItsSlipsAndStaysOnItsPerson) {
  TestClient client(app());
  signInAs(client);
  client.find("UniEdit5").type("สำนักปลัด");
  ASSERT_EQ(column(client, "UniDBGrid1", 0),
            (std::vector<std::string>{"650001", "650005", "650008"}));
  // Row 1 of the filtered register is 650005.
  client.find("UniDBGrid1").raise("select", {{"row", 1}});
  const auto words = report::testing::readPdfLines(print(client), true);
  int pages = 0;
  // Pages are numbered from 1, so the highest page number is the page count.
  for (const auto& w : words) pages = std::max(pages, w.page);
  ASSERT_EQ(pages, 3);
  EXPECT_TRUE(has(words, 1, "650001"));
  EXPECT_TRUE(has(words, 2, "650005"));
  EXPECT_TRUE(has(words, 3, "650008"));

  // The walk over the register ends where it began, the entry lists on
  // that person's lines.
  TMainForm& f = form(client);
  EXPECT_EQ(f.UniQuery1->value("code").asText(), "650005");
  EXPECT_EQ(currentRow(client, "UniDBGrid1"), 1);
  // The income and deduction lists are back on 650005's lines.
  EXPECT_EQ(f.UniQuery3->params().byName("code").value.asText(), "650005");
  EXPECT_EQ(f.UniQuery4->params().byName("code").value.asText(), "650005");
}

// Walking the register would post the edit or drop the unsaved line: the
// print is refused and every list stays as it was.
TEST_F(PrintTest, APrintWhileALineIsUnsavedIsRefusedAndChangesNothing) {
  // Each case takes one grid out of browse before printing.
  struct Case {
    const char* what;
    const char* component;
    const char* event;
    web::Json args;
    const char* grid;
  };
  const Case cases[] = {
      {"a new income line", "UniDBNavigator2", "press", {{"button", "insert"}}, "UniDBGrid3"},
      {"a deduction line in edit", "UniDBNavigator4", "press", {{"button", "edit"}}, "UniDBGrid4"},
      {"the person in edit", "UniBitBtn5", "click", web::Json::object(), "UniDBGrid1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestClient client(app());
    signInAs(client);
    // Row 2 is 650003, which must still be current after the refusal.
    client.find("UniDBGrid1").raise("select", {{"row", 2}});
    const web::Json shown = client.find("UniURLFrame1").prop("url");
    client.find(c.component).raise(c.event, c.args);
    const std::string state = client.find(c.grid).extra()["state"];
    ASSERT_NE(state, "browse");
    const web::Json rows = client.find(c.grid).extra()["rows"];

    client.find("UniBitBtn7").click();
    EXPECT_EQ(client.boxTexts(),
              std::vector<std::string>{"กรุณาบันทึกหรือยกเลิกรายการที่กำลังแก้ไขก่อนพิมพ์สลิป"});
    // The refused print leaves the grid's state, its rows and the shown document untouched.
    EXPECT_EQ(client.find(c.grid).extra()["state"], state);
    EXPECT_EQ(client.find(c.grid).extra()["rows"], rows);
    EXPECT_EQ(form(client).UniQuery1->value("code").asText(), "650003");
    EXPECT_EQ(client.find("UniURLFrame1").prop("url"), shown);
  }
}

// A print that fails while it walks the register (the lines' table gone from
// under it) still puts the register back on its person.
TEST_F(PrintTest, APrintThatFailsMidWayLeavesTheRegisterOnItsPerson) {
  TestClient client(app());
  signInAs(client);
  client.find("UniDBGrid1").raise("select", {{"row", 2}});
  // Renaming the lines' table makes reading the lines fail once the print has begun.
  execute("ALTER TABLE payment RENAME TO payment_away");
  client.find("UniBitBtn7").click();
  ASSERT_FALSE(client.boxes().empty());
  // rfind with position 0 checks that the text starts with kPrintFailedMessage; a detail may
  // follow.
  EXPECT_EQ(client.boxes()[0].text.rfind(TMainForm::kPrintFailedMessage, 0), 0u)
      << client.boxes()[0].text;
  EXPECT_EQ(form(client).UniQuery1->value("code").asText(), "650003");
  EXPECT_EQ(currentRow(client, "UniDBGrid1"), 2);
}

TEST_F(PrintTest, APrintAfterMovingThePickerSearchesFirstSoHeadingAndLinesAgree) {
  TestClient client(app());
  signInAs(client);
  // Filtering to 650001 makes page 1 that person's slip.
  client.find("UniEdit1").type("650001");
  TMainForm& f = form(client);
  // An amount that 650001 is paid in July 2022 and in no other month.
  execute(
      "UPDATE payment SET money = 12345.67 WHERE id = (SELECT min(id) FROM payment "
      "WHERE code = '650001' AND montid = '202207' AND lcode = '101')");
  // UniButton4 searches July before the first print.
  client.find("UniButton4").click();
  const auto july = report::testing::readPdfLines(print(client), true);
  EXPECT_TRUE(has(july, 1, "กรกฎาคม"));
  EXPECT_TRUE(has(july, 1, "12,345.67"));

  struct Case {
    data::DateTime picked;
    const char* month;
    const char* year;
    const char* listed;
  };
  // Each later month is picked without a search, so the print must search itself; the heading year
  // is 543 more than the picked one (2022 gives 2565, 2024 gives 2567).
  for (const Case& c : {Case{data::DateTime::date(2022, 8, 15), "สิงหาคม", "2565", "202208"},
                        Case{data::DateTime::date(2024, 1, 20), "มกราคม", "2567", "202401"}}) {
    SCOPED_TRACE(c.month);
    client.find("UniTabSheet4").activate();
    client.find("UniDateTimePicker1").pick(c.picked);
    const auto words = report::testing::readPdfLines(print(client), true);
    EXPECT_TRUE(has(words, 1, c.month));
    EXPECT_TRUE(has(words, 1, c.year));
    // July's lines never print under another month's heading.
    EXPECT_FALSE(has(words, 1, "12,345.67"));
    // The listed month and UniQuery9's montid follow the month that was printed.
    EXPECT_EQ(f.listedMonth(), c.listed);
    EXPECT_EQ(f.UniQuery9->params().byName("montid").value.asText(), c.listed);
  }
}

TEST_F(PrintTest, AnotherSessionCannotReachTheDocument) {
  TestClient client(app());
  signInAs(client);
  const auto document = print(client);
  const std::string url = client.find("UniURLFrame1").prop("url");
  const std::string name = url.substr(url.rfind('/') + 1);

  TestClient other(app());
  signInAs(other, "payroll2", "5678");
  EXPECT_FALSE(other.session().cacheFile(name));
  // The URL must not carry the other session's key.
  EXPECT_EQ(url.find(other.session().key()), std::string::npos);
  EXPECT_NE(document.parent_path(), other.session().cacheFolder());
}

TEST_F(PrintTest, AMissingTemplateIsToldAndTheFrameKeepsItsDocument) {
  TestClient client(app());
  signInAs(client);
  print(client);
  const web::Json shown = client.find("UniURLFrame1").prop("url");
  // Without the template the print fails before it writes anything.
  std::filesystem::remove(filesFolder() / "report" / "salary.fr3");
  // Counting the cache files before and after shows that a failed print leaves no partial
  // document.
  const auto filesBefore =
      std::distance(std::filesystem::directory_iterator(client.session().cacheFolder()), {});

  client.find("UniBitBtn7").click();
  ASSERT_EQ(client.boxes().size(), 1u);
  EXPECT_EQ(client.boxes()[0].text,
            std::string(TMainForm::kPrintFailedMessage) + "\nอ่านแบบฟอร์มสลิป report/salary.fr3 ไม่ได้");
  EXPECT_EQ(client.boxes()[0].type, "warning");
  EXPECT_EQ(client.find("UniURLFrame1").prop("url"), shown);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(client.session().cacheFolder()), {}),
            filesBefore);
  // The failure is logged once.
  EXPECT_EQ(logLines("Pay slip print failed").size(), 1u);
}

}  // namespace
}  // namespace workspace_test
