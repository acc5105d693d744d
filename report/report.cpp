/*
 * Wraps template loading, preparation and PDF export, turning their exceptions into entries in
 * errors_. Loading resets all state first, preparing clears the old pages and errors, and
 * exporting appends to whatever errors are already there.
 */
#include "report/report.h"

#include "report/filler.h"
#include "report/template_loader.h"

namespace report {

bool Report::loadFromFile(const std::filesystem::path& file) {
  // Everything is cleared before reading, so a failed load leaves the report empty.
  design_.reset();
  prepared_ = {};
  errors_.clear();
  try {
    design_ = std::make_shared<const Design>(loadTemplate(file));
    return true;
  } catch (const std::exception& e) {
    errors_.push_back(e.what());
    return false;
  }
}

void Report::setDataSet(const std::string& name, DataSet* dataSet) {
  // Binding a second data set under the same name replaces the first.
  dataSets_[name] = dataSet;
}

bool Report::prepare(const data::FormatSettings& settings) {
  prepared_ = {};
  if (!design_) {
    // The load's own error, naming the template, stays the one reported.
    if (errors_.empty()) errors_.push_back("No report template is loaded");
    return false;
  }
  // Cleared only after the template check, so a failed load's error survives a prepare call.
  errors_.clear();
  try {
    fillReport(design_, dataSets_, callback_, settings, prepared_);
    return true;
  } catch (const std::exception& e) {
    errors_.push_back(e.what());
    return false;
  }
}

bool Report::exportToPdf(const std::filesystem::path& file, const PdfSettings& settings) {
  // errors_ is passed in without clearing, so the preparation's errors stay listed.
  return exportPdf(prepared_, file, settings, errors_);
}

}  // namespace report
