// The shipped slip template and emblem hold what the slip needs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "report/template_loader.h"
#include "slip_fixture.h"

namespace report {
namespace {

// Walks pages, then bands, then texts, and returns the first text object with that name, or
// nullptr if there is none. The pointer points into the design and is valid only while the design
// lives.
const TextObject* findText(const Design& design, const std::string& name) {
  for (const Page& page : design.pages) {
    for (const Band& band : page.bands) {
      for (const TextObject& text : band.texts) {
        if (text.name == name) return &text;
      }
    }
  }
  return nullptr;
}

TEST(SlipTemplateTest, PagesBandsAndObjectsAreThoseOfTheSlip) {
  Design design = loadTemplate(testing::slipTemplate());
  // Page1 is the slip itself, and Page2 and Page3 are the subreports that carry the income and
  // deduction lists.
  ASSERT_EQ(design.pages.size(), 3u);
  EXPECT_FALSE(design.isSubreportPage("Page1"));
  EXPECT_TRUE(design.isSubreportPage("Page2"));
  EXPECT_TRUE(design.isSubreportPage("Page3"));
  const Page& slip = design.pages[0];
  ASSERT_NE(slip.footer(), nullptr);
  // EXPECT_DOUBLE_EQ allows only a few ULPs of difference, so this value, and every coordinate
  // below, must match the template's numbers as written.
  EXPECT_DOUBLE_EQ(slip.footer()->height, 555.59091);
  EXPECT_EQ(slip.findBand("MasterData1")->dataSet, "frxDBDataset1");
  EXPECT_EQ(design.findPage("Page2")->findBand("MasterData2")->dataSet, "frxDBDataset2");
  EXPECT_EQ(design.findPage("Page3")->findBand("MasterData3")->dataSet, "frxDBDataset3");

  // Every text object on every page must use the one font family, and the frame flags are summed
  // across all of them.
  int framed = 0;
  for (const Page& page : design.pages) {
    for (const Band& band : page.bands) {
      for (const TextObject& text : band.texts) {
        EXPECT_EQ(text.font.family, "TH SarabunPSK") << text.name;
        framed += text.frame;
      }
    }
  }
  EXPECT_EQ(framed, 12);  // six column headings and six column bodies

  struct Case {
    const char* name;
    double left, top, size;
    HAlign align;
    const char* text;
  };
  const Case cases[] = {
      {"Memo13", 222.99227, 81.70872, 20, HAlign::Left, "ประจำเดือน"},
      {"Memo11", 321.26005, 81.70872, 20, HAlign::Left, "[DateSalary] "},
      {"Memo28", 419.52783, 176.9765, 18, HAlign::Centre, "รายการหัก"},
      {"frxDBDataset2lname1", 56.5906, 0, 18, HAlign::Left, "  [frxDBDataset2.\"Dlname\"]"},
      {"frxDBDataset3money", 264.5671, 0, 18, HAlign::Right, "[frxDBDataset3.\"money\"]  "},
      {"Memo19", 585.82715, 71.5906, 18, HAlign::Right,
       "[SUM(<frxDBDataset2.\"money\">, MasterData2)-SUM(<frxDBDataset3.\"money\">, "
       "MasterData3)] บาท"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextObject* text = findText(design, c.name);
    ASSERT_NE(text, nullptr);
    EXPECT_DOUBLE_EQ(text->box.left, c.left);
    EXPECT_DOUBLE_EQ(text->box.top, c.top);
    EXPECT_DOUBLE_EQ(text->font.sizePt, c.size);
    EXPECT_EQ(text->align, c.align);
    EXPECT_EQ(text->text, c.text);
  }
  EXPECT_EQ(findText(design, "Memo2")->text, "[OrganisationName]\nบัญชีเงินเดือน รายการรับจ่ายบุคคล");
  // Memo19 uses the pattern %2.2n and Memo11 uses mmmm.
  EXPECT_EQ(findText(design, "Memo19")->format.pattern, "%2.2n");
  EXPECT_EQ(findText(design, "Memo11")->format.pattern, "mmmm");

  // The emblem is found beside the files folder's report folder.
  const PictureObject& emblem = slip.findBand("MasterData1")->pictures.at(0);
  EXPECT_EQ(std::filesystem::path(emblem.path),
            (testing::sourceDir() / "files/emblem.png").lexically_normal());
}

TEST(SlipTemplateTest, MalformedTemplatesAreRefusedNamingTheFile) {
  testing::TempDir dir;
  // The cases are: a master data band with no dataset, a band of kind header, a subreport naming a
  // page that does not exist, truncated XML, and a wrong root element.
  const char* bodies[] = {
      "<report><page name=\"P\"><band name=\"B\" kind=\"masterData\"/></page></report>",
      "<report><page name=\"P\"><band name=\"B\" kind=\"header\"/></page></report>",
      "<report><page name=\"P\"><band name=\"B\" kind=\"pageFooter\">"
      "<subreport name=\"S\" page=\"Nowhere\"/></band></page></report>",
      "<report><page>",
      "<other/>",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    auto file = dir.path() / "bad.fr3";
    // The temporary stream is flushed and closed at the end of this statement, so loadTemplate
    // reads the whole body. Each case overwrites the same file.
    std::ofstream(file) << body;
    try {
      loadTemplate(file);
      // This line is reached only if nothing was thrown. An exception other than TemplateError
      // escapes the try and fails the test.
      ADD_FAILURE() << "accepted";
    } catch (const TemplateError& e) {
      // The error message must name the file that was refused.
      EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos);
    }
  }
}

// 212 x 214, 8-bit RGB without alpha, marked 96 dpi (3780 dots a metre).
TEST(EmblemTest, IsAnRgbPngOf212By214MarkedNinetySixDpi) {
  // The file is read in binary mode so that no byte is translated.
  std::ifstream in(testing::sourceDir() / "files/emblem.png", std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 33 bytes is the 8-byte signature plus the first chunk's length, type, 13 data bytes and CRC (8
  // + 4 + 4 + 13 + 4). The offsets read below all fall inside that span.
  ASSERT_GT(png.size(), 33u);
  // Reads a big-endian 32-bit value. Each char is cast to uint8_t first, so bytes of 0x80 and
  // above are not sign-extended.
  auto u32 = [&](size_t at) {
    return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
           (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
  };
  // The chunk type sits at offset 12, after the signature and the 4-byte length. Width follows at
  // 16 and height at 20.
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(u32(16), 212u);
  EXPECT_EQ(u32(20), 214u);
  EXPECT_EQ(png[24], 8);  // bit depth
  EXPECT_EQ(png[25], 2);  // colour type: RGB, no alpha
  // find returns the offset of the type name. The X density is at +4, the Y density at +8, and the
  // unit byte at +12. 3780 dots a metre is 96 / 0.0254, about 3779.5, rounded.
  size_t phys = png.find("pHYs");
  ASSERT_NE(phys, std::string::npos);
  EXPECT_EQ(u32(phys + 4), 3780u);
  EXPECT_EQ(u32(phys + 8), 3780u);
  EXPECT_EQ(png[phys + 12], 1);  // unit: metre
  // Having no tRNS chunk means no transparency is declared on top of the RGB colour type.
  EXPECT_EQ(png.find("tRNS"), std::string::npos);
}

}  // namespace
}  // namespace report
