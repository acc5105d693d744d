#pragma once

#include <functional>
#include <string_view>

#include "data/data_source.h"
#include "data/format.h"

namespace web {

// A data-bound component's tie to its data source: it only notes what kind
// of change came, so the component reads the data once, when the session
// renders, and never while the data objects are being torn down.
class DataLink {
 public:
  DataLink() = default;
  ~DataLink() { unbind(); }
  DataLink(const DataLink&) = delete;
  DataLink& operator=(const DataLink&) = delete;

  void bind(data::DataSource* source);
  // Watches a dataset itself, with no data source between (a look-up list).
  void watch(data::Dataset* dataset);
  data::DataSource* source() const { return source_; }
  // The linked dataset, or null.
  data::Dataset* dataset() const { return source_ ? source_->dataset() : dataset_; }

  // What arrived since the last take: a bit per data::DataChange.
  unsigned take() {
    unsigned c = changes_;
    changes_ = 0;
    return c;
  }
  static constexpr unsigned bit(data::DataChange change) {
    return 1u << static_cast<unsigned>(change);
  }
  static constexpr unsigned kAll = 0xf;

 private:
  void unbind();
  data::DataSource* source_ = nullptr;
  data::Dataset* dataset_ = nullptr;
  std::function<void()> unsubscribe_;
  unsigned changes_ = kAll;
};

// Whether a data control may change the field of its source's current row
// now: the list is open with a current row and may be modified, it edits or
// inserts (or the source starts editing by itself), and the field exists and
// is not read-only. The one rule of every data control.
bool mayEdit(const data::DataSource* source, std::string_view field);

// The dataset's state as the browser names it.
const char* stateName(data::DatasetState state);

// A value as a cell or box shows it: amounts with two decimals, dates as
// dd/mm/yyyy, yes/no as a tick, null as nothing, in the session's settings.
std::string displayText(const data::Value& value, const data::FormatSettings& settings);

// A value as a row editor offers it for typing: amounts with two decimals and
// no thousands separators, so that the text reads back as the same amount.
std::string editText(const data::Value& value, const data::FormatSettings& settings);

}  // namespace web
