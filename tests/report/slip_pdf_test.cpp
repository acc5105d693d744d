/*
 * Renders the payslip template over small in-memory data sets and checks the PDF as poppler reads
 * it back: page counts, which words land on which page, column contents, totals, fixed text
 * positions, embedded fonts, document metadata and the errors from a bad font or path. Most tests
 * go through printSlips, which loads, binds, prepares and exports into the fixture's temporary
 * folder, and then read the file with readPdfLines in word or line mode. Positions are compared in
 * template units, converted from poppler's points with kPointsPerUnit and shifted by the page
 * margin. The font tests depend on the host, and their expectations switch on whether fontconfig
 * lists the slip family.
 */
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

#include "pdf_reader.h"
#include "report/font_setup.h"
#include "report/pdf_export.h"
#include "report/report.h"
#include "slip_fixture.h"

namespace report {
namespace {

using testing::PdfLine;
using testing::SlipData;
using testing::TempDir;

// One template unit is 0.75 point, so 100 units come out as 75 points in poppler's coordinates.
constexpr double kPointsPerUnit = 0.75;
// Half a millimetre in points, about 1.417, the tolerance for every position check.
constexpr double kHalfMmInPoints = 0.5 * 72 / 25.4;
constexpr double kMarginUnits = 10 * kUnitsPerMm;
// Footer top in units from the page's top edge: (297 - 10) mm in units less a fixed offset, so it
// is absolute and not relative to the margin.
constexpr double kFooterTopUnits = (297 - 10) * kUnitsPerMm - 555.59091;

// Prepares the slip template over the data and writes the PDF; fails the test
// on any reported error.
std::filesystem::path printSlips(SlipData& data, const TempDir& dir,
                                 data::DateTime month = data::DateTime::date(2022, 12, 15),
                                 const std::string& name = "slips.pdf") {
  // EXPECT is used rather than ASSERT because gtest's ASSERT macros need a void function; the path
  // is returned even after a failure.
  Report report;
  EXPECT_TRUE(report.loadFromFile(testing::slipTemplate()));
  data.bind(report, month);
  EXPECT_TRUE(report.prepare(data::FormatSettings{}));
  // Errors from prepare are taken first, so exportPdf's own errors append after them and all are
  // reported together.
  std::vector<std::string> errors = report.errors();
  PdfSettings settings;
  settings.fontConfigFile = testing::fontConfig();
  auto file = dir.path() / name;
  EXPECT_TRUE(exportPdf(report.prepared(), file, settings, errors));
  for (const std::string& error : errors) ADD_FAILURE() << error;
  return file;
}

// Whether the host's own font configuration lists a family, asked of
// fontconfig directly rather than through the report layer.
bool familyInstalled(const std::string& family) {
  // FcFontList with a null configuration uses fontconfig's current default, the host's, not the
  // slip configuration that printSlips hands to the export; one listed font is enough to count as
  // installed.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  const bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

std::vector<std::string> wordsOfPage(const std::vector<PdfLine>& words, int page) {
  std::vector<std::string> texts;
  for (const PdfLine& word : testing::linesOfPage(words, page)) texts.push_back(word.text);
  return texts;
}

bool contains(const std::vector<std::string>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The words on a page between two x positions (points), top to bottom.
std::vector<std::string> column(const std::vector<PdfLine>& words, int page, double fromUnits,
                                double toUnits) {
  std::vector<PdfLine> inColumn;
  for (const PdfLine& word : testing::linesOfPage(words, page)) {
    // Centre x and top y go from points to units and from page to slip coordinates by removing the
    // margin; a word spanning 30 to 60 points has its centre at 45 points, which is 60 units, less
    // kMarginUnits.
    double x = (word.xMin + word.xMax) / 2 / kPointsPerUnit - kMarginUnits;
    double y = word.yMin / kPointsPerUnit - kMarginUnits;
    // Only words whose top lies strictly between 207 and 415 units are kept, and the x bounds are
    // exclusive, so a word centred exactly on a boundary falls in neither column.
    if (x > fromUnits && x < toUnits && y > 207 && y < 415) inColumn.push_back(word);
  }
  // stable_sort keeps poppler's order for words with equal tops.
  std::stable_sort(inColumn.begin(), inColumn.end(),
                   [](const PdfLine& a, const PdfLine& b) { return a.yMin < b.yMin; });
  std::vector<std::string> texts;
  for (const PdfLine& word : inColumn) texts.push_back(word.text);
  return texts;
}

// gtest builds a new fixture for each test, so every test starts with empty data and its own
// folder, removed afterwards.
class SlipPdfTest : public ::testing::Test {
 protected:
  TempDir dir;
  SlipData data;
};

TEST_F(SlipPdfTest, EachPersonGetsAPageWithLinesAmountsAndTotals) {
  data.addPerson("000001", "สมชาย ใจดี");
  data.addPerson("000002", "สมหญิง รักงาน");
  data.addIncome("000001", "เงินเดือน", "25000");
  data.addIncome("000001", "ค่าเช่าบ้าน", "1500.5");
  data.addDeduction("000001", "ภาษี", "30000");
  data.addIncome("000002", "เงินเดือน", "18250.25");
  auto words = testing::readPdfLines(printSlips(data, dir), /*words=*/true);

  // One page per person: two persons give two pages.
  ASSERT_EQ(testing::pdfPageCount(dir.path() / "slips.pdf"), 2);
  auto first = wordsOfPage(words, 1);
  auto second = wordsOfPage(words, 2);
  EXPECT_TRUE(contains(first, "000001") && !contains(first, "000002"));
  EXPECT_TRUE(contains(second, "000002") && !contains(second, "000001"));

  // Number, item and amount columns of the income table, in data order.
  EXPECT_EQ(column(words, 1, 3, 60), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(column(words, 1, 60, 268), (std::vector<std::string>{"เงินเดือน", "ค่าเช่าบ้าน"}));
  // Amounts print with thousands separators and two decimals: 1500.5 becomes 1,500.50.
  EXPECT_EQ(column(words, 1, 268, 362), (std::vector<std::string>{"25,000.00", "1,500.50"}));
  EXPECT_EQ(column(words, 1, 419, 627), std::vector<std::string>{"ภาษี"});
  EXPECT_EQ(column(words, 2, 3, 60), std::vector<std::string>{"1"});

  auto lines = testing::readPdfLines(dir.path() / "slips.pdf");
  // Person one's totals: income 25000 + 1500.5 = 26,500.50, deductions 30,000.00, net 26,500.50 -
  // 30,000.00 = -3,499.50; findLine throws when no line has exactly that text.
  for (const char* total : {"26,500.50 บาท", "30,000.00 บาท", "-3,499.50 บาท"}) {
    EXPECT_NO_THROW(testing::findLine(lines, 1, total)) << total;
  }
  EXPECT_NO_THROW(testing::findLine(lines, 2, "18,250.25 บาท"));
  // Person two has no deductions, so a 0.00 total must show.
  EXPECT_NO_THROW(testing::findLine(lines, 2, "0.00 บาท"));
}

TEST_F(SlipPdfTest, HeadingShowsThaiMonthAndBuddhistYear) {
  data.addPerson("000001", "ก");
  struct Case {
    data::DateTime date;
    const char* month;
    const char* year;
  };
  // The year is the Gregorian year plus 543: 2022 gives 2565 and 2024 gives 2567.
  for (const Case& c : {Case{data::DateTime::date(2022, 12, 15), "ธันวาคม", "2565"},
                        Case{data::DateTime::date(2024, 1, 20), "มกราคม", "2567"}}) {
    // Each case writes its own file, named by its year, so the second run does not overwrite the
    // first in the shared folder.
    auto words =
        testing::readPdfLines(printSlips(data, dir, c.date, std::string(c.year) + ".pdf"), true);
    auto page = wordsOfPage(words, 1);
    EXPECT_TRUE(contains(page, c.month)) << c.month;
    EXPECT_TRUE(contains(page, c.year)) << c.year;
    EXPECT_TRUE(contains(page, "ประจำเดือน"));
  }
}

// Fixed texts stand where the template puts them: left-aligned texts by their
// left edge, centred ones by their centre, each line's top at the box top
// plus the text inset.
TEST_F(SlipPdfTest, FixedTextsStandWithinHalfAMillimetreOfTheTemplate) {
  data.addPerson("000001", "ก");
  auto words = testing::readPdfLines(printSlips(data, dir), true);
  struct Case {
    const char* text;
    double left, top, width;
    bool centred;
    double bandTop;
  };
  const double slip = kMarginUnits;
  const Case cases[] = {
      {"ประจำเดือน", 222.99227, 81.70872, 90.70872, false, slip},
      {"000001", 11.33859, 142.96073, 64.25201, false, slip},
      {"เงินได้", 60.37013, 176.9765, 207.87401575, true, slip},
      {"รายการหัก", 419.52783, 176.9765, 207.87401575, true, slip},
      {"รวมเงินได้", 480.00031, 0, 102.04731, false, kFooterTopUnits},
      {"รวมรายการหัก", 480.00031, 35.7953, 102.04731, false, kFooterTopUnits},
      {"เงินได้สุทธิ", 480.00031, 71.5906, 102.04731, false, kFooterTopUnits},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto page = testing::linesOfPage(words, 1);
    auto it =
        std::find_if(page.begin(), page.end(), [&](const PdfLine& w) { return w.text == c.text; });
    ASSERT_NE(it, page.end());
    // Expected top in points: the band top plus the box's top plus one unit, times 0.75; for
    // "รวมเงินได้" that is (kFooterTopUnits + 0 + 1) * 0.75.
    const double top = (c.bandTop + c.top + 1) * kPointsPerUnit;
    EXPECT_NEAR(it->yMin, top, kHalfMmInPoints);
    if (c.centred) {
      // A centred text is checked by comparing the word's midpoint with the box's midpoint, margin
      // included.
      EXPECT_NEAR((it->xMin + it->xMax) / 2, (kMarginUnits + c.left + c.width / 2) * kPointsPerUnit,
                  kHalfMmInPoints);
    } else {
      // Left-aligned texts start two units inside the box's left edge.
      EXPECT_NEAR(it->xMin, (kMarginUnits + c.left + 2) * kPointsPerUnit, kHalfMmInPoints);
    }
  }
  // The heading's second line is centred in its box.
  auto lines = testing::readPdfLines(dir.path() / "slips.pdf");
  const PdfLine& title = testing::findLine(lines, 1, "บัญชีเงินเดือน รายการรับจ่ายบุคคล");
  // The whole heading line is measured, not one word, since the line's midpoint is what centring
  // fixes.
  EXPECT_NEAR((title.xMin + title.xMax) / 2,
              (kMarginUnits + 181.41744 + 321.26005 / 2) * kPointsPerUnit, kHalfMmInPoints);
}

TEST_F(SlipPdfTest, TwelveLinesContinueOnASecondPageWithTotalsOnce) {
  data.addPerson("000001", "ยาว");
  for (int i = 1; i <= 12; ++i) data.addIncome("000001", "รายการ" + std::to_string(i), "100");
  auto file = printSlips(data, dir);
  auto words = testing::readPdfLines(file, true);
  ASSERT_EQ(testing::pdfPageCount(file), 2);
  EXPECT_EQ(column(words, 1, 3, 60), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(column(words, 2, 3, 60), (std::vector<std::string>{"8", "9", "10", "11", "12"}));
  // The continuation page repeats the person's code.
  EXPECT_TRUE(contains(wordsOfPage(words, 2), "000001"));
  // The footer label is absent from page 1, so totals print only on the last page, where 12 × 100
  // gives 1,200.00.
  EXPECT_FALSE(contains(wordsOfPage(words, 1), "รวมเงินได้"));
  auto lines = testing::readPdfLines(file);
  EXPECT_NO_THROW(testing::findLine(lines, 2, "1,200.00 บาท"));
  // No text lies between the framed body's bottom and the footer, or across either.
  const double bodyBottom = kMarginUnits + 415.08675575;
  for (const PdfLine& word : words) {
    const double top = word.yMin / kPointsPerUnit;
    const double bottom = word.yMax / kPointsPerUnit;
    // Each word must end at or above the body bottom or start at or below the footer top.
    EXPECT_TRUE(bottom <= bodyBottom || top >= kFooterTopUnits) << word.text;
  }
}

TEST_F(SlipPdfTest, EmptyRegisterGivesOnePageOfZeroTotals) {
  auto file = printSlips(data, dir);
  // No persons still gives one page.
  ASSERT_EQ(testing::pdfPageCount(file), 1);
  auto lines = testing::readPdfLines(file);
  int zeros = static_cast<int>(std::count_if(
      lines.begin(), lines.end(), [](const PdfLine& l) { return l.text == "0.00 บาท"; }));
  // Exactly three lines read "0.00 บาท", one for each total.
  EXPECT_EQ(zeros, 3);
  // The text "ลำดับ" must be nowhere on page 1, so findLine is expected to throw.
  EXPECT_THROW(testing::findLine(lines, 1, "ลำดับ"), std::runtime_error);
}

TEST_F(SlipPdfTest, DocumentEmbedsOnlyTheSlipFontIsCompressedAndUnencrypted) {
  data.addPerson("000001", "สมชาย ใจดี");
  data.addIncome("000001", "เงินเดือน", "25000");
  auto file = printSlips(data, dir);

  auto fonts = testing::readPdfFonts(file);
  ASSERT_FALSE(fonts.empty());
  for (const auto& font : fonts) {
    EXPECT_TRUE(font.embedded) << font.name;
    // A name without '+' gives npos + 1, which wraps to 0, so the whole name is kept.
    std::string family = font.name.substr(font.name.find('+') + 1);
    EXPECT_TRUE(family == "Laksaman" || family.rfind("THSarabun", 0) == 0) << font.name;
  }

  std::string info = testing::pdfInfo(file);
  // pdfinfo prints a field only when the document sets it: Author and Subject must be there, Title
  // and Keywords must not.
  EXPECT_NE(info.find("Author:"), std::string::npos);
  EXPECT_NE(info.find("Subject:"), std::string::npos);
  EXPECT_EQ(info.find("Title:"), std::string::npos);
  EXPECT_EQ(info.find("Keywords:"), std::string::npos);
  EXPECT_NE(info.find("Encrypted:       no"), std::string::npos);
  // pdfinfo adds "(A4)" after the page size when it matches A4.
  EXPECT_NE(info.find("(A4)"), std::string::npos);

  std::ifstream in(file, std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The raw bytes are searched: a Flate filter shows that streams are compressed, and no
  // encryption dictionary or outline tree may appear.
  EXPECT_NE(raw.find("/FlateDecode"), std::string::npos);
  EXPECT_EQ(raw.find("/Encrypt"), std::string::npos);
  EXPECT_EQ(raw.find("/Outlines"), std::string::npos);
}

TEST_F(SlipPdfTest, TheSlipFontIsEmbeddedWhereInstalledAndLaksamanStandsInElsewhere) {
  data.addPerson("000001", "สมชาย ใจดี");
  data.addIncome("000001", "เงินเดือน", "25000");
  auto file = printSlips(data, dir);

  // Whether the host lists the slip family decides both the expected drawn family and the embedded
  // PostScript name.
  const bool installed = familyInstalled("TH SarabunPSK");
  EXPECT_EQ(drawnFamily(testing::fontConfig(), "TH SarabunPSK"),
            installed ? "TH SarabunPSK" : "Laksaman");
  // The PDF names a font by its PostScript name, after a subset tag "ABCDEF+".
  auto fonts = testing::readPdfFonts(file);
  ASSERT_FALSE(fonts.empty());
  for (const auto& font : fonts) {
    EXPECT_EQ(font.name.substr(font.name.find('+') + 1), installed ? "THSarabunPSK" : "Laksaman");
  }
}

TEST(FontStandIns, NameEachAliasedFamilyTheHostLacksWithWhatIsDrawnInstead) {
  TempDir dir;
  const auto config = dir.path() / "fonts.conf";
  std::ofstream(config) << R"(<?xml version="1.0"?>
<fontconfig>
  <alias binding="same"><family>No Such Family QZ</family><accept><family>Laksaman</family></accept></alias>
  <alias binding="same"><family>Laksaman</family><accept><family>DejaVu Sans</family></accept></alias>
</fontconfig>
)";
  const std::vector<FontStandIn> standIns = fontStandIns(config);
  ASSERT_EQ(standIns.size(), 1u);
  EXPECT_EQ(standIns[0].family, "No Such Family QZ");
  EXPECT_EQ(standIns[0].standIn, "Laksaman");
  // An installed family resolves to itself despite having an alias.
  EXPECT_EQ(drawnFamily(config, "Laksaman"), "Laksaman");
}

TEST_F(SlipPdfTest, AFontThatResolvesToAnotherDesignIsAnError) {
  TempDir templates;
  auto file = templates.path() / "t.fr3";
  // A minimal template: one footer band holding one text in a family the test expects no host to
  // have.
  std::ofstream(file) << R"(<report><page name="P"><band name="F" kind="pageFooter" height="40">)"
                      << R"(<text name="T" width="100" height="40" font="No Such Family Sans">)"
                      << "<content>x</content></text></band></page></report>";
  Report report;
  ASSERT_TRUE(report.loadFromFile(file));
  // Preparing succeeds; the missing family is found only at export, which must fail with exactly
  // one error naming it.
  ASSERT_TRUE(report.prepare(data::FormatSettings{}));
  std::vector<std::string> errors;
  PdfSettings settings;
  settings.fontConfigFile = testing::fontConfig();
  EXPECT_FALSE(exportPdf(report.prepared(), dir.path() / "x.pdf", settings, errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("No Such Family Sans"), std::string::npos);
}

TEST_F(SlipPdfTest, UnwritableFileIsReported) {
  Report report;
  ASSERT_TRUE(report.loadFromFile(testing::slipTemplate()));
  data.bind(report, data::DateTime::date(2022, 12, 1));
  ASSERT_TRUE(report.prepare(data::FormatSettings{}));
  std::vector<std::string> errors;
  PdfSettings settings;
  settings.fontConfigFile = testing::fontConfig();
  // The parent folder is never created, so the file cannot be opened, and the last error must name
  // the path.
  auto file = dir.path() / "no-such-folder" / "x.pdf";
  EXPECT_FALSE(exportPdf(report.prepared(), file, settings, errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find(file.string()), std::string::npos);
}

// Reports prepared and exported at once in separate threads each print their
// own data sets.
TEST_F(SlipPdfTest, ConcurrentReportsEachPrintTheirOwnData) {
  constexpr int kThreads = 4;
  std::vector<SlipData> sets(kThreads);
  std::vector<std::filesystem::path> files(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    for (int p = 0; p < 5; ++p) {
      // Codes are unique across threads: thread 1, person 3 gives "001003".
      std::string code = "00" + std::to_string(t) + "00" + std::to_string(p);
      sets[t].addPerson(code, "คน " + code);
      sets[t].addIncome(code, "เงินเดือน", "1000");
    }
    // t is captured by value so each thread keeps its own index; each writes only files[t] and a
    // file named by t, while dir and sets are shared by reference.
    threads.emplace_back([&, t] {
      files[t] = printSlips(sets[t], dir, data::DateTime::date(2022, 12, 1),
                            "t" + std::to_string(t) + ".pdf");
    });
  }
  // Every thread is joined before files is read or any PDF is opened.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    auto words = testing::readPdfLines(files[t], true);
    // Five persons per set give five pages; page p + 1 must carry person p's code, which shows
    // that no thread printed another thread's data.
    ASSERT_EQ(testing::pdfPageCount(files[t]), 5);
    for (int p = 0; p < 5; ++p) {
      std::string code = "00" + std::to_string(t) + "00" + std::to_string(p);
      EXPECT_TRUE(contains(wordsOfPage(words, p + 1), code)) << code;
    }
  }
}

}  // namespace
}  // namespace report
