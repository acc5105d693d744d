#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace report::testing {

// One line of text as poppler reads it back, in points from the page's top-left.
struct PdfLine {
  int page = 0;      // 1-based
  std::string text;  // words joined by one blank
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Runs pdftotext -bbox-layout over a file and gives every line of every page
// (words joined by one blank), or every word when words is true.
std::vector<PdfLine> readPdfLines(const std::filesystem::path& pdf, bool words = false);
// The number of pages pdfinfo reports.
int pdfPageCount(const std::filesystem::path& pdf);
// The "name" and "emb" columns of pdffonts, one entry per font.
struct PdfFont {
  std::string name;
  bool embedded = false;
};
std::vector<PdfFont> readPdfFonts(const std::filesystem::path& pdf);
// The whole of pdfinfo's output.
std::string pdfInfo(const std::filesystem::path& pdf);

// Lines of one page, top to bottom.
std::vector<PdfLine> linesOfPage(const std::vector<PdfLine>& lines, int page);
// The first line of a page whose text equals the given text; throws when none.
const PdfLine& findLine(const std::vector<PdfLine>& lines, int page, const std::string& text);

}  // namespace report::testing
