// The print reads each list's lines of the whole register at once: the
// document is the one a person-by-person walk of the live lists gives, and
// the statements it runs do not grow with the register.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "payslip/slip_data.h"
#include "report/dataset_adapter.h"
#include "report/report.h"
#include "statement_count.h"
#include "web/internal/session.h"
#include "workspace_fixture.h"

namespace workspace_test {
namespace {

using web::testing::TestClient;

// A document's bytes without what differs from one writing to the next: the
// creation date and the file identifier.
std::string comparable(const std::filesystem::path& pdf) {
  std::ifstream in(pdf, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto blank = [&bytes](const std::string& opening, char closing) {
    for (size_t at = bytes.find(opening); at != std::string::npos;
         at = bytes.find(opening, at + 1)) {
      const size_t end = bytes.find(closing, at + opening.size());
      if (end == std::string::npos) break;
      bytes.erase(at + opening.size(), end - at - opening.size());
    }
  };
  blank("(D:", ')');
  blank("/ID [", ']');
  return bytes;
}

class PrintLinesTest : public WorkspaceFixture {
 protected:
  std::filesystem::path print(TestClient& client) {
    client.find("UniBitBtn7").click();
    EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().at(0);
    const std::string url = client.find("UniURLFrame1").prop("url").get<std::string>();
    const auto path = client.session().cacheFile(url.substr(url.rfind('/') + 1));
    return path ? *path : std::filesystem::path();
  }

  // The slips as the live lists give them, walking the register so that
  // they fetch each person's lines: what the print made before it read the
  // lines at once.
  std::filesystem::path personByPerson(TestClient& client) {
    TMainForm& f = form(client);
    report::Report slips;
    EXPECT_TRUE(slips.loadFromFile(filesFolder() / "report" / "salary.fr3"));
    report::DatasetAdapter persons(*f.UniQuery1), income(*f.UniQuery3), deductions(*f.UniQuery4);
    payslip::bindSlipData(slips, persons, income, deductions, f.UniDateTimePicker1->date(),
                          module(client).settings().organisationName);
    const auto path = client.session().cacheFolder() / "person-by-person.pdf";
    report::PdfSettings settings;
    settings.fontConfigFile = filesFolder() / "report" / "fonts.conf";
    EXPECT_TRUE(slips.prepare(data::FormatSettings{}) && slips.exportToPdf(path, settings))
        << (slips.errors().empty() ? "" : slips.errors()[0]);
    return path;
  }

  // Adds a data group with an account of the same name and password and
  // `persons` persons, each with two income and two deduction lines in July
  // 2022 (one of them in August too).
  void addGroup(const std::string& group, int persons) {
    std::string script =
        "BEGIN; INSERT INTO musr (USRCODE, USRNAME, USRLOG, USRPASS, USRSTS, "
        "groupdata) VALUES ('U" +
        group + "', 'ทดสอบ', 'g" + group + "', 'g" + group + "', 'A', '" + group + "');";
    for (int p = 0; p < persons; ++p) {
      const std::string code = group + std::to_string(1000 + p);
      script +=
          "INSERT INTO employees (code, name, positionid, dept, groupdata, status, types) "
          "VALUES ('" +
          code + "', 'พนักงาน " + code + "', 'P01', '01', '" + group +
          "', '1', '1');"
          "INSERT INTO payment (montid, code, lcode, money) VALUES "
          "('202207', '" +
          code + "', '101', " + std::to_string(15000 + p) +
          ".25), "
          "('202207', '" +
          code +
          "', '102', 1200.50), "
          "('202207', '" +
          code +
          "', '201', 750), "
          "('202207', '" +
          code + "', '202', " + std::to_string(p) +
          ".01), "
          "('202208', '" +
          code + "', '101', 99);";
    }
    execute(script + "COMMIT;");
  }
};

TEST_F(PrintLinesTest, TheDocumentIsTheOneThePersonByPersonWalkGives) {
  struct Case {
    const char* what;
    std::function<void(TestClient&)> arrange;
  };
  const Case cases[] = {
      {"the demo register", [](TestClient&) {}},
      {"a filtered register on its second person",
       [](TestClient& c) {
         c.find("UniEdit5").type("สำนักปลัด");
         c.find("UniDBGrid1").raise("select", {{"row", 1}});
       }},
      {"a register sorted by name, descending",
       [](TestClient& c) {
         c.find("UniDBGrid1").raise("sort", {{"field", "name"}, {"desc", true}});
       }},
      {"lines whose person code has trailing blanks",
       [this](TestClient& c) {
         execute(
             "INSERT INTO employees (code, name, positionid, dept, groupdata, status, types) "
             "VALUES ('T1', 'นาย ทดสอบ', 'P01', '01', '01', '1', '1');"
             "INSERT INTO payment (montid, code, lcode, money) VALUES ('202207', 'T1  ', '101', "
             "500), ('202207', 'T1', '201', 20.5)");
         c.find("UniBitBtn2").click();
       }},
      {"another month picked",
       [](TestClient& c) { c.find("UniDateTimePicker1").pick(data::DateTime::date(2022, 8, 3)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestClient client(app());
    signInAs(client);
    c.arrange(client);
    const std::string person = form(client).UniQuery1->value("code").asText();
    const auto printed = print(client);
    EXPECT_EQ(form(client).UniQuery1->value("code").asText(), person);
    const auto walked = personByPerson(client);
    const std::string expected = comparable(walked);
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_TRUE(comparable(printed) == expected) << printed << " differs from " << walked;
  }
}

TEST_F(PrintLinesTest, TheStatementsOfAPrintDoNotGrowWithTheRegister) {
  if (!statementsCounted()) GTEST_SKIP() << "this build does not count statements";
  addGroup("07", 10);
  addGroup("08", 1000);
  uint64_t statements[2] = {};
  const std::string groups[2] = {"07", "08"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(groups[i]);
    TestClient client(app());
    signInAs(client, "g" + groups[i], "g" + groups[i]);
    const uint64_t before = statementsRun();
    const auto printed = print(client);
    statements[i] = statementsRun() - before;
    // The document holds every person's slip, with their own lines.
    const std::string expected = comparable(personByPerson(client));
    EXPECT_TRUE(comparable(printed) == expected);
  }
  EXPECT_EQ(statements[0], statements[1]);
  // One read of each list's lines; nothing per person.
  EXPECT_LE(statements[1], 2u);
}

}  // namespace
}  // namespace workspace_test
