// The slip font on a host where "TH SarabunPSK" itself is installed. The host
// here is made: the process's font configuration (FONTCONFIG_FILE) holds one
// folder with a font named "TH SarabunPSK", a copy of Laksaman renamed. This
// program's only test, so no font configuration is loaded before it is set.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "pdf_reader.h"
#include "report/font_setup.h"
#include "report/pdf_export.h"
#include "report/report.h"
#include "slip_fixture.h"

namespace report {
namespace {

using testing::TempDir;

uint32_t be32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

void putBe16(std::string& b, uint32_t v) {
  b += static_cast<char>((v >> 8) & 0xFF);
  b += static_cast<char>(v & 0xFF);
}

void setBe32(std::string& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>((v >> (24 - 8 * k)) & 0xFF);
}

// Copies a TrueType font with a naming table of its own: family, style
// "Regular", full name and PostScript name, in Windows Unicode (ASCII names).
// The new table goes at the end of the file; checksums are not read by
// font libraries and are left as they were.
void writeRenamedFont(const std::filesystem::path& from, const std::filesystem::path& to,
                      const std::string& family, const std::string& postScriptName) {
  std::ifstream in(from, std::ios::binary);
  std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const uint32_t tables = static_cast<uint32_t>(static_cast<unsigned char>(font[4])) << 8 |
                          static_cast<unsigned char>(font[5]);
  size_t record = 0;
  for (uint32_t i = 0; i < tables; ++i) {
    if (font.compare(12 + 16 * i, 4, "name") == 0) record = 12 + 16 * i;
  }
  ASSERT_NE(record, 0u) << from << " has no naming table";

  const std::string names[] = {family, "Regular", family, postScriptName};
  const uint32_t ids[] = {1, 2, 4, 6};
  std::string table;
  putBe16(table, 0);
  putBe16(table, 4);
  putBe16(table, 6 + 12 * 4);
  std::string strings;
  for (int k = 0; k < 4; ++k) {
    putBe16(table, 3);       // Windows
    putBe16(table, 1);       // Unicode BMP
    putBe16(table, 0x0409);  // English (United States)
    putBe16(table, ids[k]);
    putBe16(table, static_cast<uint32_t>(names[k].size() * 2));
    putBe16(table, static_cast<uint32_t>(strings.size()));
    for (char c : names[k]) putBe16(strings, static_cast<unsigned char>(c));
  }
  table += strings;
  while (font.size() % 4 != 0) font += '\0';
  setBe32(font, record + 8, static_cast<uint32_t>(font.size()));
  setBe32(font, record + 12, static_cast<uint32_t>(table.size()));
  font += table;
  ASSERT_GT(be32(font, record + 12), 0u);
  std::ofstream(to, std::ios::binary) << font;
}

// The file of an installed font of the family, or "" when there is none.
std::filesystem::path installedFontFile(const char* family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>("Regular"));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::filesystem::path file;
  FcChar8* name = nullptr;
  if (fonts && fonts->nfont > 0 && FcPatternGetString(fonts->fonts[0], FC_FILE, 0, &name) == 0) {
    file = reinterpret_cast<const char*>(name);
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return file;
}

TEST(SlipFont, WhereTHSarabunPSKIsInstalledTheSlipsEmbedItAndNothingStandsIn) {
  const std::filesystem::path laksaman = installedFontFile("Laksaman");
  if (laksaman.empty()) GTEST_SKIP() << "Laksaman, the font to rename, is not installed";
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "fonts");
  writeRenamedFont(laksaman, dir.path() / "fonts" / "THSarabunPSK.ttf", "TH SarabunPSK",
                   "THSarabunPSK");
  const auto hostConfig = dir.path() / "host-fonts.conf";
  std::ofstream(hostConfig) << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>"
                            << (dir.path() / "fonts").string() << "</dir>\n  <cachedir>"
                            << (dir.path() / "cache").string() << "</cachedir>\n</fontconfig>\n";
  ::setenv("FONTCONFIG_FILE", hostConfig.c_str(), 1);

  EXPECT_EQ(drawnFamily(testing::fontConfig(), "TH SarabunPSK"), "TH SarabunPSK");
  EXPECT_TRUE(fontStandIns(testing::fontConfig()).empty());

  testing::SlipData data;
  data.addPerson("000001", "สมชาย ใจดี");
  data.addIncome("000001", "เงินเดือน", "25000");
  Report report;
  ASSERT_TRUE(report.loadFromFile(testing::slipTemplate()));
  data.bind(report, data::DateTime::date(2022, 12, 15));
  ASSERT_TRUE(report.prepare(data::FormatSettings{}));
  PdfSettings settings;
  settings.fontConfigFile = testing::fontConfig();
  std::vector<std::string> errors;
  const auto file = dir.path() / "slips.pdf";
  ASSERT_TRUE(exportPdf(report.prepared(), file, settings, errors));
  for (const std::string& error : errors) ADD_FAILURE() << error;
  const auto fonts = testing::readPdfFonts(file);
  ASSERT_FALSE(fonts.empty());
  for (const auto& font : fonts) {
    EXPECT_EQ(font.name.substr(font.name.find('+') + 1), "THSarabunPSK");
  }
}

}  // namespace
}  // namespace report
