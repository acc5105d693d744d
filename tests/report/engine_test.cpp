/*
 * Tests the report engine preparing the pay-slip template from in-memory data. Each test loads a
 * template, binds SlipData's person, income and deduction sets for a month, calls prepare with
 * format settings, and reads the texts each design object printed on the prepared pages. The order
 * is loadFromFile, then bind or setDataSet and setValueCallback, then prepare, then prepared() or
 * errors(). The cases cover one page per person with running line numbers and footer sums, number
 * formats, Buddhist-era headings, paging past the framed columns, how the data sets are walked,
 * what the value callback is asked for, and how load and preparation faults are reported.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "payslip/slip_data.h"
#include "report/report.h"
#include "slip_fixture.h"

namespace report {
namespace {

using testing::SlipData;
using testing::TempDir;

// The texts printed on a page by one design object, in printing order.
std::vector<std::string> printed(const PreparedPage& page, const std::string& object) {
  // Items with no text object are skipped, and the page's own item order is kept.
  std::vector<std::string> texts;
  for (const PageItem& item : page.items) {
    if (item.text && item.text->name == object) texts.push_back(item.content);
  }
  return texts;
}

// numbered(8, 9) gives {"8", "9"}, each with the prefix in front; from above to gives an empty
// list.
std::vector<std::string> numbered(int from, int to, const std::string& prefix = "") {
  std::vector<std::string> texts;
  for (int i = from; i <= to; ++i) texts.push_back(prefix + std::to_string(i));
  return texts;
}

class SlipEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(report.loadFromFile(testing::slipTemplate())); }

  // Rebinding on every call lets a loop prepare again from fresh data; EXPECT is used because
  // gtest's ASSERT cannot stand in a function that returns a value.
  const std::vector<PreparedPage>& prepare(data::DateTime month = data::DateTime::date(2022, 12,
                                                                                       1)) {
    data.bind(report, month);
    EXPECT_TRUE(report.prepare(data::FormatSettings{}))
        << (report.errors().empty() ? "" : report.errors()[0]);
    return report.prepared().pages;
  }

  Report report;
  SlipData data;
};

// Here bindSlipData is called directly with the organisation name, and Memo2's first line must be
// exactly that name, followed by the fixed second line.
TEST_F(SlipEngineTest, TheHeadingsFirstLineIsTheOrganisationsName) {
  data.addPerson("000001", "สมหญิง รักงาน");
  payslip::bindSlipData(report, data.persons, data.income, data.deductions,
                        data::DateTime::date(2022, 12, 1), "องค์การบริหารส่วนจังหวัดเควนดาร์");
  ASSERT_TRUE(report.prepare(data::FormatSettings{}))
      << (report.errors().empty() ? "" : report.errors()[0]);
  EXPECT_EQ(printed(report.prepared().pages.at(0), "Memo2"),
            std::vector<std::string>{"องค์การบริหารส่วนจังหวัดเควนดาร์\nบัญชีเงินเดือน รายการรับจ่ายบุคคล"});
}

// Pages follow the order persons were added, 000003 before 000001; 1234567.891 prints as
// 1,234,567.89, income totals 31000.5 + 1234567.891 = 1,265,568.39, and net is that less 500,
// 1,265,068.39. The leading blanks on the names and the trailing blanks on the amounts come from
// the template's literal text.
TEST_F(SlipEngineTest, OnePagePerPersonInRegisterOrderWithTheirOwnLines) {
  data.addPerson("000003", "สมชาย ใจดี");
  data.addPerson("000001", "สมหญิง รักงาน");
  data.addIncome("000001", "เงินเดือน", "20000");
  data.addIncome("000003", "เงินเดือน", "31000.5");
  data.addIncome("000003", "ค่าเช่าบ้าน", "1234567.891");
  data.addDeduction("000003", "ภาษี", "500");
  const auto& pages = prepare();

  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(printed(pages[0], "Memo15"), std::vector<std::string>{"000003"});
  EXPECT_EQ(printed(pages[0], "frxDBDataset1name"), std::vector<std::string>{"สมชาย ใจดี"});
  EXPECT_EQ(printed(pages[0], "Memo7"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(printed(pages[0], "frxDBDataset2lname1"),
            (std::vector<std::string>{"  เงินเดือน", "  ค่าเช่าบ้าน"}));
  EXPECT_EQ(printed(pages[0], "frxDBDataset2money1"),
            (std::vector<std::string>{"31,000.50  ", "1,234,567.89  "}));
  EXPECT_EQ(printed(pages[0], "frxDBDataset3lname"), std::vector<std::string>{" ภาษี"});
  EXPECT_EQ(printed(pages[0], "Memo20"), std::vector<std::string>{"1,265,568.39 บาท"});
  EXPECT_EQ(printed(pages[0], "Memo21"), std::vector<std::string>{"500.00 บาท"});
  EXPECT_EQ(printed(pages[0], "Memo19"), std::vector<std::string>{"1,265,068.39 บาท"});

  // Line starts again at 1 and the footer sums start again from nothing.
  EXPECT_EQ(printed(pages[1], "Memo15"), std::vector<std::string>{"000001"});
  EXPECT_EQ(printed(pages[1], "Memo7"), std::vector<std::string>{"1"});
  EXPECT_EQ(printed(pages[1], "Memo20"), std::vector<std::string>{"20,000.00 บาท"});
  EXPECT_EQ(printed(pages[1], "Memo21"), std::vector<std::string>{"0.00 บาท"});
  EXPECT_EQ(printed(pages[1], "Memo19"), std::vector<std::string>{"20,000.00 บาท"});
}

// Separators come only from the FormatSettings given to prepare: 31000.5 prints as 31.000,50 and
// the net 31000.5 − 500 as 30.500,50.
TEST_F(SlipEngineTest, AmountsPrintInTheSettingsThePrintIsGiven) {
  data.addPerson("000003", "สมชาย ใจดี");
  data.addIncome("000003", "เงินเดือน", "31000.5");
  data.addDeduction("000003", "ภาษี", "500");
  data.bind(report, data::DateTime::date(2022, 12, 1));
  data::FormatSettings european;
  european.thousandSeparator = ".";
  european.decimalSeparator = ",";
  ASSERT_TRUE(report.prepare(european)) << (report.errors().empty() ? "" : report.errors()[0]);
  const PreparedPage& page = report.prepared().pages.at(0);
  EXPECT_EQ(printed(page, "frxDBDataset2money1"), std::vector<std::string>{"31.000,50  "});
  EXPECT_EQ(printed(page, "Memo21"), std::vector<std::string>{"500,00 บาท"});
  EXPECT_EQ(printed(page, "Memo19"), std::vector<std::string>{"30.500,50 บาท"});
}

// The year shown is the Buddhist era, Gregorian plus 543 (2022 → 2565, 2024 → 2567); the month
// name keeps its trailing space.
TEST_F(SlipEngineTest, HeadingTakesMonthNameAndBuddhistYearFromTheCallback) {
  data.addPerson("000001", "ก");
  struct Case {
    data::DateTime date;
    const char* month;
    const char* year;
  };
  for (const Case& c : {Case{data::DateTime::date(2022, 12, 31), "ธันวาคม ", "2565"},
                        Case{data::DateTime::date(2024, 1, 1), "มกราคม ", "2567"}}) {
    const auto& pages = prepare(c.date);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(printed(pages[0], "Memo11"), std::vector<std::string>{c.month});
    EXPECT_EQ(printed(pages[0], "Memo14"), std::vector<std::string>{c.year});
  }
}

// 1000 − 1500.75 = −500.75, so the net prints with a leading minus.
TEST_F(SlipEngineTest, NegativeNetHasALeadingMinus) {
  data.addPerson("000001", "ก");
  data.addIncome("000001", "เงินเดือน", "1000");
  data.addDeduction("000001", "เงินกู้", "1500.75");
  EXPECT_EQ(printed(prepare()[0], "Memo19"), std::vector<std::string>{"-500.75 บาท"});
}

// An empty register still gives one page, with no person code and zero totals.
TEST_F(SlipEngineTest, EmptyRegisterGivesOnePageWithOnlyTheTotals) {
  const auto& pages = prepare();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(printed(pages[0], "Memo15").empty());
  for (const char* total : {"Memo20", "Memo21", "Memo19"}) {
    EXPECT_EQ(printed(pages[0], total), std::vector<std::string>{"0.00 บาท"}) << total;
  }
}

// Rows stack inside the framed columns only; left-over rows continue on a
// following page under a repeated heading, and the totals print once.
TEST_F(SlipEngineTest, PersonWithTwelveLinesContinuesOnAFollowingPage) {
  // Twelve incomes and nine deductions: the first page holds rows 1 to 7 of each column, the
  // second rows 8 to 12 and 8 to 9, and the totals, 12 × 100 = 1,200.00 and 9 × 10 = 90.00, print
  // only on the second; the next person starts page three.
  data.addPerson("000001", "ยาว");
  data.addPerson("000002", "สั้น");
  for (int i = 1; i <= 12; ++i) data.addIncome("000001", "รายได้ " + std::to_string(i), "100");
  for (int i = 1; i <= 9; ++i) data.addDeduction("000001", "หัก " + std::to_string(i), "10");
  data.addIncome("000002", "เงินเดือน", "5");
  const auto& pages = prepare();

  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(printed(pages[0], "Memo7"), numbered(1, 7));
  EXPECT_EQ(printed(pages[1], "Memo7"), numbered(8, 12));
  EXPECT_EQ(printed(pages[0], "Memo9"), numbered(1, 7));
  EXPECT_EQ(printed(pages[1], "Memo9"), numbered(8, 9));
  EXPECT_EQ(printed(pages[1], "frxDBDataset2lname1"), numbered(8, 12, "  รายได้ "));
  for (const PreparedPage* page : {&pages[0], &pages[1]}) {
    EXPECT_EQ(printed(*page, "Memo15"), std::vector<std::string>{"000001"});
  }
  EXPECT_TRUE(printed(pages[0], "Memo20").empty()) << "totals before the last line";
  EXPECT_EQ(printed(pages[1], "Memo20"), std::vector<std::string>{"1,200.00 บาท"});
  EXPECT_EQ(printed(pages[1], "Memo21"), std::vector<std::string>{"90.00 บาท"});
  EXPECT_EQ(printed(pages[2], "Memo15"), std::vector<std::string>{"000002"});
  EXPECT_EQ(printed(pages[2], "Memo20"), std::vector<std::string>{"5.00 บาท"});

  // No row leaves the framed column body, which ends above the footer.
  const double bodyBottom = 10 * kUnitsPerMm + 415.08675575;
  for (const PreparedPage& page : pages) {
    for (const PageItem& item : page.items) {
      if (item.text && item.text->name == "Memo7") {
        // The 0.01 allowance absorbs floating-point rounding in the row positions.
        EXPECT_LE(item.box.top + item.box.height, bodyBottom + 0.01);
      }
    }
  }
}

// After preparing, the person set is at eof and each detail set was fetched once for each of the
// three persons.
TEST_F(SlipEngineTest, WalkLeavesTheMasterOnItsLastRowAndRefetchesDetailsPerPerson) {
  data.addPerson("000001", "ก");
  data.addPerson("000002", "ข");
  data.addPerson("000003", "ค");
  prepare();
  EXPECT_TRUE(data.persons.eof());
  EXPECT_EQ(data.income.fetches(), 3);
  EXPECT_EQ(data.deductions.fetches(), 3);
}

// Replacing the callback shows it receives a null value and is asked only for the three names
// below; fields and the engine's own names never reach it.
TEST_F(SlipEngineTest, CallbackIsAskedOnlyForNamesThatAreNeitherFieldsNorSystemNames) {
  data.addPerson("000001", "ก");
  data.addIncome("000001", "เงินเดือน", "1");
  std::set<std::string> asked;
  data.bind(report, data::DateTime::date(2022, 12, 1));
  report.setValueCallback([&](const std::string& name, data::Value& value) {
    asked.insert(name);
    EXPECT_TRUE(value.isNull());
    if (name == "DateSalary") value = data::Value(data::DateTime::date(2022, 12, 1));
    if (name == "YearSalary") value = data::Value(2565);
    if (name == "OrganisationName") value = data::Value("อบจ.");
  });
  ASSERT_TRUE(report.prepare(data::FormatSettings{}));
  EXPECT_EQ(asked, (std::set<std::string>{"DateSalary", "YearSalary", "OrganisationName"}));
}

TEST_F(SlipEngineTest, ErrorsStopPreparationKeepPagesBuiltAndNameTheFault) {
  data.addPerson("000001", "ก");
  data.addPerson("000002", "ข");
  data.bind(report, data::DateTime::date(2022, 12, 1));
  // A name the callback leaves empty is unknown to the engine.
  report.setValueCallback([](const std::string&, data::Value&) {});
  // With the organisation name left null, prepare fails with a single error naming it.
  EXPECT_FALSE(report.prepare(data::FormatSettings{}));
  ASSERT_EQ(report.errors().size(), 1u);
  // The heading's first line is the first name the page reads.
  EXPECT_NE(report.errors()[0].find("OrganisationName"), std::string::npos);

  // A data set that lacks a field the template reads.
  MemoryDataSet persons({"code"}, {{{"code", data::Value("000001")}}});
  // Rebinding, then swapping in a person set with no name field, makes prepare fail with the
  // quoted field name in its one error, while the page already built is kept.
  data.bind(report, data::DateTime::date(2022, 12, 1));
  report.setDataSet("frxDBDataset1", &persons);
  EXPECT_FALSE(report.prepare(data::FormatSettings{}));
  ASSERT_EQ(report.errors().size(), 1u);
  EXPECT_NE(report.errors()[0].find("\"name\""), std::string::npos);
  EXPECT_EQ(report.prepared().pages.size(), 1u);
}

// Loading a missing file after a good one empties the report, so prepare fails, builds no pages
// and reports one error holding the path.
TEST(ReportLoadTest, MissingTemplateIsReportedWithItsPathAndLeavesTheReportEmpty) {
  Report report;
  ASSERT_TRUE(report.loadFromFile(testing::slipTemplate()));
  const auto missing = testing::sourceDir() / "files/report/no-such-template.fr3";
  EXPECT_FALSE(report.loadFromFile(missing));
  EXPECT_TRUE(report.empty());
  EXPECT_FALSE(report.prepare(data::FormatSettings{}));
  EXPECT_TRUE(report.prepared().pages.empty());
  ASSERT_EQ(report.errors().size(), 1u);
  EXPECT_NE(report.errors()[0].find(missing.string()), std::string::npos);
}

// The file is rewritten between loads and the new label must print, so a load reads from disk
// again instead of reusing what it read before from the same path.
TEST(ReportLoadTest, TemplateIsReadAnewAtEveryLoad) {
  TempDir dir;
  auto file = dir.path() / "t.fr3";
  auto write = [&](const char* label) {
    std::ofstream(file) << R"(<report><page name="P"><band name="F" kind="pageFooter" height="20">)"
                        << R"(<text name="T" width="100" height="20"><content>)" << label
                        << "</content></text></band></page></report>";
  };
  Report report;
  for (const char* label : {"first", "second"}) {
    write(label);
    ASSERT_TRUE(report.loadFromFile(file));
    ASSERT_TRUE(report.prepare(data::FormatSettings{}));
    EXPECT_EQ(printed(report.prepared().pages.at(0), "T"), std::vector<std::string>{label});
  }
}

}  // namespace
}  // namespace report
