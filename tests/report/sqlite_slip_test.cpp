// The slip template over SQLite datasets linked as the workspace links them:
// the register drives the income and deduction lists by code.
#include <gtest/gtest.h>

#include "data/connection.h"
#include "data/data_source.h"
#include "data/query.h"
#include "payslip/slip_data.h"
#include "pdf_reader.h"
#include "report/dataset_adapter.h"
#include "report/pdf_export.h"
#include "report/report.h"
#include "slip_fixture.h"

namespace report {
namespace {

// Collects the content of every item on the page whose text object has the given name, in page
// order. Items without a text object are skipped, so a name that does not appear yields an empty
// vector.
std::vector<std::string> printed(const PreparedPage& page, const std::string& object) {
  std::vector<std::string> texts;
  for (const PageItem& item : page.items) {
    if (item.text && item.text->name == object) texts.push_back(item.content);
  }
  return texts;
}

class SqliteSlipTest : public ::testing::Test {
 protected:
  // The register opens before the two lists, which take their code from it through personsSource.
  // The adapters and the binding come last, after every query is open.
  void SetUp() override {
    connection.setProviderName(data::Connection::kSqlite);
    connection.setDatabase((dir.path() / "slips.db").string());
    connection.connect();
    // Group A holds 000001, 000002 and 000004, inserted out of code order, and 000003 is in group
    // B. In month 202212, 000001 has four lines and 000002 has one; 000002 also has one line in
    // 202211.
    connection.executeScript(R"(
      CREATE TABLE employees (code nvarchar(6), name nvarchar(50), groupdata nvarchar(5));
      INSERT INTO employees VALUES ('000002', 'สมหญิง รักงาน', 'A'), ('000001', 'สมชาย ใจดี', 'A'),
                                   ('000003', 'คนอื่น กลุ่มอื่น', 'B'), ('000004', 'สมปอง ขยัน', 'A');
      CREATE TABLE datalist (lcode nvarchar(3), lname nvarchar(250));
      INSERT INTO datalist VALUES ('101', 'เงินเดือน'), ('102', 'ค่าครองชีพ'), ('201', 'ภาษี'),
                                  ('202', 'เงินกู้');
      CREATE TABLE payment (montid nvarchar(6), code nvarchar(6), lcode nvarchar(3),
                            money money, id integer primary key autoincrement);
      INSERT INTO payment (montid, code, lcode, money) VALUES
        ('202212', '000001', '102', 1500.5), ('202212', '000001', '101', 25000),
        ('202212', '000001', '202', 2000), ('202212', '000001', '201', 750.25),
        ('202212', '000002', '101', 18000), ('202211', '000002', '102', 99),
        ('202212', '000003', '101', 1);
    )");
    // Ordering by code puts 000001 first, whatever the insertion order was.
    persons = query(
        {"SELECT E.* FROM employees AS E", "WHERE E.groupdata =:groupdata", "ORDER BY E.code"});
    persons->params().setValue("groupdata", "A");
    personsSource.setDataset(persons.get());
    // Both filters do arithmetic on lcode. For income, lcode - 100 < 100 lets 101 (1) and 102 (2)
    // through and stops 201 (101). For deductions, lcode - 200 > 0 lets 201 (1) and 202 (2)
    // through and stops 101 (-99).
    income = list("((P.lcode - 100) < 100)");
    deductions = list("((P.lcode - 200) > 0)");
    persons->open();
    income->open();
    deductions->open();

    // Each adapter is built over a query that is already open, and bindSlipData hands all three to
    // the report together with the slip date.
    personsReader = std::make_unique<DatasetAdapter>(*persons);
    incomeReader = std::make_unique<DatasetAdapter>(*income);
    deductionsReader = std::make_unique<DatasetAdapter>(*deductions);
    report.loadFromFile(testing::slipTemplate());
    payslip::bindSlipData(report, *personsReader, *incomeReader, *deductionsReader,
                          data::DateTime::date(2022, 12, 1));
  }

  // Every query runs on the fixture's one connection, and its SQL is given as a list of lines.
  std::unique_ptr<data::Query> query(std::vector<std::string> lines) {
    auto q = std::make_unique<data::Query>(connection);
    q->setSql(std::move(lines));
    return q;
  }

  // The kind text is spliced straight into the where clause. The master link joins the register's
  // code to the payment code, and montid is fixed at 202212, so 000002's 202211 line of 99 never
  // shows.
  std::unique_ptr<data::Query> list(const std::string& kind) {
    auto q = query({"select P.*, D.lname AS Dlname from payment AS P",
                    "LEFT OUTER JOIN datalist AS D", "ON P.lcode = D.lcode", "where " + kind,
                    "AND P.montid = :montid", "ORDER BY P.montid,P.lcode"});
    q->setMasterLink({&personsSource, {"code"}, {"code"}});
    q->params().setValue("montid", "202212");
    return q;
  }

  // Members are destroyed in reverse order. The adapters go first, before the queries they wrap,
  // and the connection goes before the temp folder that holds slips.db.
  testing::TempDir dir;
  data::Connection connection;
  std::unique_ptr<data::Query> persons;
  data::DataSource personsSource;
  std::unique_ptr<data::Query> income;
  std::unique_ptr<data::Query> deductions;
  Report report;

  std::unique_ptr<DatasetAdapter> personsReader;
  std::unique_ptr<DatasetAdapter> incomeReader;
  std::unique_ptr<DatasetAdapter> deductionsReader;
};

// There is one page per group-A person, in code order: 000001, 000002, 000004.
TEST_F(SqliteSlipTest, PrintsTheRegisterOfTheGroupWithEachPersonsLinesOfTheMonth) {
  ASSERT_TRUE(report.prepare(data::FormatSettings{})) << report.errors().at(0);
  const auto& pages = report.prepared().pages;
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(printed(pages[0], "Memo15"), std::vector<std::string>{"000001"});
  // Lines follow the ORDER BY on lcode. Income prints 101 then 102, and deductions print 201
  // (750.25) then 202 (2,000.00).
  EXPECT_EQ(printed(pages[0], "frxDBDataset2lname1"),
            (std::vector<std::string>{"  เงินเดือน", "  ค่าครองชีพ"}));
  EXPECT_EQ(printed(pages[0], "frxDBDataset3money"),
            (std::vector<std::string>{"750.25  ", "2,000.00  "}));
  // Memo19 is income minus deductions: 25000 + 1500.5 - 750.25 - 2000 = 23,750.25.
  EXPECT_EQ(printed(pages[0], "Memo19"), std::vector<std::string>{"23,750.25 บาท"});
  EXPECT_EQ(printed(pages[1], "Memo15"), std::vector<std::string>{"000002"});
  // Only the 202212 line of 18000 counts for 000002, because the 202211 line of 99 is filtered out
  // by the month parameter.
  EXPECT_EQ(printed(pages[1], "Memo20"), std::vector<std::string>{"18,000.00 บาท"});
  EXPECT_EQ(printed(pages[2], "Memo15"), std::vector<std::string>{"000004"});
  // 000004 has no payment lines, so both sums are zero and the net prints 0.00.
  EXPECT_EQ(printed(pages[2], "Memo19"), std::vector<std::string>{"0.00 บาท"});

  // The walk leaves the register on its last person, and the lists follow it.
  EXPECT_EQ(persons->recNo(), 3);
  EXPECT_EQ(persons->value("code"), data::Value("000004"));
  EXPECT_TRUE(income->isEmpty());
}

TEST_F(SqliteSlipTest, RegisterFilterNarrowsTheDocument) {
  // Of the three group-A names, only one contains the searched text, so the filtered register
  // yields a single page.
  persons->setFilter(data::ContainsFilter{"name", "สมหญิง"});
  persons->setFiltered(true);
  ASSERT_TRUE(report.prepare(data::FormatSettings{}));
  ASSERT_EQ(report.prepared().pages.size(), 1u);
  EXPECT_EQ(printed(report.prepared().pages[0], "Memo15"), std::vector<std::string>{"000002"});
}

TEST_F(SqliteSlipTest, ExportsThePdf) {
  ASSERT_TRUE(report.prepare(data::FormatSettings{}));
  std::vector<std::string> errors;
  PdfSettings settings;
  // The PDF export uses the fixture's font configuration, so the Thai text can be laid out.
  settings.fontConfigFile = testing::fontConfig();
  auto file = dir.path() / "slips.pdf";
  ASSERT_TRUE(exportPdf(report.prepared(), file, settings, errors));
  auto lines = testing::readPdfLines(file);
  EXPECT_EQ(testing::pdfPageCount(file), 3);
  // 26,500.50 is 25000 + 1500.5, the sum of 000001's two income lines, looked up on the first
  // page.
  EXPECT_NO_THROW(testing::findLine(lines, 1, "26,500.50 บาท"));
}

}  // namespace
}  // namespace report
