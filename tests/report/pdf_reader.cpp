/*
 * Reads a PDF back through the poppler command-line tools so the tests can check what was written.
 * Every reader funnels through run, which starts a tool on the file through a shell pipe and
 * collects its whole standard output. readPdfLines parses pdftotext's bounding-box XML, while
 * pdfPageCount and readPdfFonts scan the plain text of pdfinfo and pdffonts line by line.
 * linesOfPage and findLine only filter the PdfLine list that readPdfLines returns and run no tool.
 */
#include "pdf_reader.h"

#include <pugixml.hpp>

#include <array>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace report::testing {
namespace {

// Runs a poppler tool with a file argument and returns what it prints. The
// path is quoted; test paths are made by the tests themselves.
std::string run(const std::string& tool, const std::filesystem::path& pdf,
                const std::string& tail = "") {
  // The tool's error output is discarded, so a failing tool shows up only as short or empty output
  // for the caller's parser.
  std::string command = tool + " '" + pdf.string() + "'" + tail + " 2>/dev/null";
  // pclose is the deleter, so once popen has succeeded the pipe is closed and the child reaped on
  // every way out of this function.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + tool);
  std::string out;
  std::array<char, 4096> buffer;
  // fread returns 0 at the end of output, which ends the loop; each pass appends only the n bytes
  // actually read.
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
    out.append(buffer.data(), n);
  return out;
}

}  // namespace

std::vector<PdfLine> readPdfLines(const std::filesystem::path& pdf, bool words) {
  // The trailing " -" makes pdftotext write the XML to standard output instead of to a file.
  std::string xml = run("pdftotext -bbox-layout", pdf, " -");
  pugi::xml_document document;
  if (!document.load_string(xml.c_str())) throw std::runtime_error("pdftotext gave no XML");
  std::vector<PdfLine> lines;
  // Pages are numbered 1, 2, ... in document order, matching PdfLine's 1-based page.
  int pageNumber = 0;
  for (pugi::xpath_node page : document.select_nodes("//page")) {
    ++pageNumber;
    // In word mode each matched node is itself a word, which has no word children, so the loop
    // below adds nothing and the text is the node's own.
    for (pugi::xpath_node line : page.node().select_nodes(words ? ".//word" : ".//line")) {
      PdfLine out;
      out.page = pageNumber;
      out.xMin = line.node().attribute("xMin").as_double();
      out.yMin = line.node().attribute("yMin").as_double();
      out.xMax = line.node().attribute("xMax").as_double();
      out.yMax = line.node().attribute("yMax").as_double();
      if (words) out.text = line.node().text().as_string();
      for (pugi::xml_node word : line.node().children("word")) {
        if (!out.text.empty()) out.text += ' ';
        out.text += word.text().as_string();
      }
      lines.push_back(std::move(out));
    }
  }
  return lines;
}

int pdfPageCount(const std::filesystem::path& pdf) {
  std::istringstream info(pdfInfo(pdf));
  for (std::string line; std::getline(info, line);) {
    // rfind at position 0 is a prefix test; stoi skips the blanks after the label, so "Pages:
    // 2" gives 2. A file with no such line gives -1.
    if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
  }
  return -1;
}

std::vector<PdfFont> readPdfFonts(const std::filesystem::path& pdf) {
  std::istringstream text(run("pdffonts", pdf));
  std::vector<PdfFont> fonts;
  std::string line;
  std::getline(text, line);  // heading
  std::getline(text, line);  // rule
  while (std::getline(text, line)) {
    std::istringstream columns(line);
    PdfFont font;
    // The first blank-separated field is taken as the whole name.
    columns >> font.name;
    // The type column may hold blanks ("CID TrueType"); "emb" is the first yes/no.
    for (std::string column; columns >> column;) {
      if (column == "yes" || column == "no") {
        font.embedded = column == "yes";
        break;
      }
    }
    // A line with no yes or no field still gives an entry, with embedded left false.
    fonts.push_back(font);
  }
  return fonts;
}

std::string pdfInfo(const std::filesystem::path& pdf) {
  return run("pdfinfo", pdf);
}

std::vector<PdfLine> linesOfPage(const std::vector<PdfLine>& lines, int page) {
  std::vector<PdfLine> result;
  for (const PdfLine& line : lines) {
    if (line.page == page) result.push_back(line);
  }
  return result;
}

// Returns a reference into lines, so the vector must outlive the result; a line with equal text on
// another page never matches.
const PdfLine& findLine(const std::vector<PdfLine>& lines, int page, const std::string& text) {
  for (const PdfLine& line : lines) {
    if (line.page == page && line.text == text) return line;
  }
  throw std::runtime_error("no line \"" + text + "\" on page " + std::to_string(page));
}

}  // namespace report::testing
