#pragma once

#include "data/dataset.h"
#include "report/data_set.h"

namespace report {

// Lets the engine read a data-access dataset's visible rows (its filter and
// sort order applied) by position, leaving the dataset's own cursor where it
// stands: nothing linked to it follows the walk, so no detail dataset fetches
// again per row. The dataset must stay open and unchanged while it is read.
class DatasetRows : public DataSet {
 public:
  explicit DatasetRows(const data::Dataset& dataset) : dataset_(&dataset) {}

  void first() override { row_ = 0; }
  void next() override {
    if (!eof()) ++row_;
  }
  bool eof() const override { return !dataset_->active() || row_ >= dataset_->recordCount(); }
  bool hasField(std::string_view field) const override { return dataset_->fieldIndex(field) >= 0; }
  data::Value fieldValue(std::string_view field) const override {
    return dataset_->valueAt(row_, dataset_->fieldIndex(field));
  }

 private:
  const data::Dataset* dataset_;
  int row_ = 0;
};

}  // namespace report
