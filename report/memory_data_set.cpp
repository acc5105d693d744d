#include "report/memory_data_set.h"

#include <algorithm>
#include <stdexcept>

namespace report {

MemoryDataSet::MemoryDataSet(std::vector<std::string> fields, std::vector<Row> rows)
    : fields_(std::move(fields)), rows_(std::move(rows)) {}

void MemoryDataSet::linkTo(const DataSet& master, std::string masterField,
                           std::string detailField) {
  master_ = &master;
  masterField_ = std::move(masterField);
  detailField_ = std::move(detailField);
}

bool MemoryDataSet::visible(const Row& row) const {
  if (!master_) return true;
  auto it = row.find(detailField_);
  return it != row.end() && it->second == masterKey_;
}

void MemoryDataSet::skipHidden() {
  while (position_ < static_cast<int>(rows_.size()) && !visible(rows_[position_])) ++position_;
}

void MemoryDataSet::first() {
  ++fetches_;
  if (master_) {
    masterKey_ = master_->eof() ? data::Value() : master_->fieldValue(masterField_);
    if (master_->eof()) {
      position_ = static_cast<int>(rows_.size());
      return;
    }
  }
  position_ = 0;
  skipHidden();
}

void MemoryDataSet::next() {
  if (eof()) return;
  ++position_;
  skipHidden();
}

bool MemoryDataSet::eof() const {
  return position_ < 0 || position_ >= int(rows_.size());
}

bool MemoryDataSet::hasField(std::string_view field) const {
  return std::find(fields_.begin(), fields_.end(), field) != fields_.end();
}

data::Value MemoryDataSet::fieldValue(std::string_view field) const {
  if (!hasField(field)) throw std::out_of_range("no field " + std::string(field));
  if (eof()) throw std::out_of_range("no current row");
  const Row& row = rows_[position_];
  auto it = row.find(field);
  return it == row.end() ? data::Value() : it->second;
}

}  // namespace report
