// The print button: the register as it stands, one slip per person, as a
// new PDF of the session shown in the documents tab.
#include <filesystem>

#include "pdf_reader.h"
#include "web/internal/session.h"
#include "workspace_fixture.h"

namespace workspace_test {
namespace {

using web::testing::TestClient;

class PrintTest : public WorkspaceFixture {
 protected:
  // Prints and gives the path of the document the frame now shows.
  std::filesystem::path print(TestClient& client) {
    client.find("UniBitBtn7").click();
    EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().at(0);
    return documentOf(client);
  }
  std::filesystem::path documentOf(TestClient& client) {
    const std::string url = client.find("UniURLFrame1").prop("url").get<std::string>();
    const auto name = url.substr(url.rfind('/') + 1);
    const auto path = client.session().cacheFile(name);
    return path ? *path : std::filesystem::path();
  }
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
  EXPECT_EQ(report::testing::pdfPageCount(first), 8);
  // The documents tab comes to the front; its inner page stays as it was.
  EXPECT_EQ(client.activePage("UniPageControl1"), "UniTabSheet3");
  EXPECT_EQ(client.activePage("UniPageControl4"), "UniTabSheet9");

  client.find("UniTabSheet8").activate();
  const auto second = print(client);
  EXPECT_NE(client.find("UniURLFrame1").prop("url"), firstUrl);
  EXPECT_NE(second, first);
  EXPECT_TRUE(std::filesystem::exists(first));
  EXPECT_TRUE(std::filesystem::exists(second));
  EXPECT_EQ(client.activePage("UniPageControl4"), "UniTabSheet8");
}

TEST_F(PrintTest, TheFilteredRegisterGivesItsSlipsAndEndsOnItsLastPerson) {
  TestClient client(app());
  signInAs(client);
  client.find("UniEdit5").type("สำนักปลัด");
  ASSERT_EQ(column(client, "UniDBGrid1", 0),
            (std::vector<std::string>{"650001", "650005", "650008"}));
  const auto words = report::testing::readPdfLines(print(client), true);
  int pages = 0;
  for (const auto& w : words) pages = std::max(pages, w.page);
  ASSERT_EQ(pages, 3);
  EXPECT_TRUE(has(words, 1, "650001"));
  EXPECT_TRUE(has(words, 2, "650005"));
  EXPECT_TRUE(has(words, 3, "650008"));

  TMainForm& f = form(client);
  EXPECT_EQ(f.UniQuery1->value("code").asText(), "650008");
  EXPECT_EQ(currentRow(client, "UniDBGrid1"), 2);
  EXPECT_EQ(f.UniQuery3->params().byName("code").value.asText(), "650008");
}

TEST_F(PrintTest, HeadingFollowsThePickerWhileTheLinesStayThoseOfTheLastSearch) {
  TestClient client(app());
  signInAs(client);
  client.find("UniEdit1").type("650001");
  TMainForm& f = form(client);
  // An amount that 650001 is paid in July 2022 and in no other month.
  execute(
      "UPDATE payment SET money = 12345.67 WHERE id = (SELECT min(id) FROM payment "
      "WHERE code = '650001' AND montid = '202207' AND lcode = '101')");
  client.find("UniButton4").click();

  struct Case {
    data::DateTime picked;
    const char* month;
    const char* year;
  };
  for (const Case& c : {Case{data::DateTime::date(2022, 12, 15), "ธันวาคม", "2565"},
                        Case{data::DateTime::date(2024, 1, 20), "มกราคม", "2567"}}) {
    SCOPED_TRACE(c.month);
    client.find("UniTabSheet4").activate();
    client.find("UniDateTimePicker1").pick(c.picked);
    const auto words = report::testing::readPdfLines(print(client), true);
    EXPECT_TRUE(has(words, 1, c.month));
    EXPECT_TRUE(has(words, 1, c.year));
    EXPECT_TRUE(has(words, 1, "12,345.67"));
    EXPECT_EQ(f.UniQuery3->params().byName("montid").value.asText(), "202207");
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
  EXPECT_EQ(url.find(other.session().key()), std::string::npos);
  EXPECT_NE(document.parent_path(), other.session().cacheFolder());
}

TEST_F(PrintTest, AMissingTemplateIsToldAndTheFrameKeepsItsDocument) {
  TestClient client(app());
  signInAs(client);
  print(client);
  const web::Json shown = client.find("UniURLFrame1").prop("url");
  std::filesystem::remove(filesFolder() / "report" / "salary.fr3");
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
  EXPECT_EQ(logLines("Pay slip print failed").size(), 1u);
}

}  // namespace
}  // namespace workspace_test
