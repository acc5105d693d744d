#pragma once

#include "data/dataset.h"
#include "report/data_set.h"

namespace report {

// Lets the engine read a data-access dataset. Walking it moves the dataset's
// own cursor, so detail datasets linked to it fetch their rows again; the
// dataset's filter and sort order apply, and it is never opened or closed here.
class DatasetAdapter : public DataSet {
 public:
  explicit DatasetAdapter(data::Dataset& dataset) : dataset_(&dataset) {}

  void first() override { dataset_->first(); }
  void next() override { dataset_->next(); }
  bool eof() const override { return !dataset_->active() || dataset_->eof(); }
  bool hasField(std::string_view field) const override { return dataset_->fieldIndex(field) >= 0; }
  data::Value fieldValue(std::string_view field) const override { return dataset_->value(field); }

 private:
  data::Dataset* dataset_;
};

}  // namespace report
