/*
 * Rows held in memory are shown either all, in order, or, once linked to a master, only those
 * whose detail field has the same text as the master field at the master's current row. first()
 * picks the list to show and resets the cursor, and next(), eof() and fieldValue() walk that list.
 * The key index is built lazily on the first linked first() and dropped by addRow.
 */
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

const std::vector<size_t>& MemoryDataSet::rowsOfKey(const data::Value& key) {
  static const std::vector<size_t> none;
  // Rows whose detail field is missing or null join no list.
  if (index_.empty()) {
    for (size_t i = 0; i < rows_.size(); ++i) {
      auto it = rows_[i].find(detailField_);
      if (it != rows_[i].end() && !it->second.isNull()) index_[it->second.asText()].push_back(i);
    }
  }
  // Keys compare by asText(), so values of different types with the same text match. A null key
  // gets the shared empty list.
  auto it = key.isNull() ? index_.end() : index_.find(key.asText());
  return it == index_.end() ? none : it->second;
}

void MemoryDataSet::first() {
  ++fetches_;
  position_ = 0;
  if (master_) {
    // A master past its last row counts as a null key and shows no rows.
    shown_ = &rowsOfKey(master_->eof() ? data::Value() : master_->fieldValue(masterField_));
    return;
  }
  // all_ is rebuilt only when the row count has changed, for example after addRow.
  if (all_.size() != rows_.size()) {
    all_.resize(rows_.size());
    for (size_t i = 0; i < all_.size(); ++i) all_[i] = i;
  }
  shown_ = &all_;
}

void MemoryDataSet::next() {
  // next() stops at eof, so the cursor never moves past the end.
  if (!eof()) ++position_;
}

bool MemoryDataSet::eof() const {
  return position_ < 0 || position_ >= static_cast<int>(shown_->size());
}

bool MemoryDataSet::hasField(std::string_view field) const {
  return std::find(fields_.begin(), fields_.end(), field) != fields_.end();
}

data::Value MemoryDataSet::fieldValue(std::string_view field) const {
  if (!hasField(field)) throw std::out_of_range("no field " + std::string(field));
  if (eof()) throw std::out_of_range("no current row");
  const Row& row = rows_[(*shown_)[position_]];
  auto it = row.find(field);
  // A field the set declares but the row lacks reads as null. An undeclared field throws.
  return it == row.end() ? data::Value() : it->second;
}

}  // namespace report
