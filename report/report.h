#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/format.h"
#include "data/value.h"
#include "report/data_set.h"
#include "report/design.h"
#include "report/page_model.h"
#include "report/pdf_export.h"

namespace report {

// Answers a name of an expression that is neither a data field nor a system
// name. value arrives null; a name left null is the engine's own to resolve.
using ValueCallback = std::function<void(const std::string& name, data::Value& value)>;

// A banded report: a template, the data sets it is bound to by name, and the
// pages a preparation built. It never shows a dialog or a progress window and
// never throws from loading, preparing or exporting: failures are collected in
// errors() and the calls return false. One Report serves one thread at a time;
// separate Reports may run in separate threads, each with its own data sets.
class Report {
 public:
  // Clears the current definition and prepared pages, then reads the template
  // file. Returns false, with the path in errors(), when it is missing or bad.
  bool loadFromFile(const std::filesystem::path& file);
  // True when no template is loaded.
  bool empty() const { return design_ == nullptr; }
  const Design* design() const { return design_.get(); }

  // Binds a template's data-set name to a data set of the caller's; the
  // report does not own it and never closes it.
  void setDataSet(const std::string& name, DataSet* dataSet);
  void setValueCallback(ValueCallback callback) { callback_ = std::move(callback); }

  // Builds the pages from the template and the bound data sets, clearing the
  // pages of any previous preparation and the error list. Walking a master
  // data set moves its cursor; it is left past its last row. Stops at the
  // first error, keeping the pages built before it; returns false then or
  // when no template is loaded. Amounts and dates print in the settings'
  // conventions (the session's, for a print of a session).
  bool prepare(const data::FormatSettings& settings);
  const PreparedReport& prepared() const { return prepared_; }

  // Writes the prepared pages to a PDF file; false, with what failed added
  // to errors(), when the export fails. Errors of the preparation stay listed.
  bool exportToPdf(const std::filesystem::path& file, const PdfSettings& settings);

  // Collected failures, each naming what failed.
  const std::vector<std::string>& errors() const { return errors_; }
  void addError(std::string error) { errors_.push_back(std::move(error)); }

 private:
  std::shared_ptr<const Design> design_;
  std::map<std::string, DataSet*, std::less<>> dataSets_;
  ValueCallback callback_;
  PreparedReport prepared_;
  std::vector<std::string> errors_;
};

}  // namespace report
