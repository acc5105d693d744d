#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "report/page_model.h"

namespace report {

// Settings of the PDF writer. Fonts are always embedded (as subsets), content
// streams are always compressed, and the document is never encrypted; it
// carries no title, keywords or outline.
struct PdfSettings {
  // A fontconfig file loaded on top of the host's configuration, mapping the
  // template's font families to installed fonts; empty: the host's alone.
  std::filesystem::path fontConfigFile;
  std::string author = "Quendar Salary";
  std::string subject = "Prepared report";
};

// Draws prepared pages into a PDF file with pango and cairo: A4 or whatever
// paper the pages name, text shaped and broken by pango, pictures scaled to
// fit. Returns false, with what failed appended to errors, when a font family
// resolves to no installed font of that design, a picture cannot be read, or
// the file cannot be written. A report without pages gives one blank page.
bool exportPdf(const PreparedReport& report, const std::filesystem::path& file,
               const PdfSettings& settings, std::vector<std::string>& errors);

}  // namespace report
