/*
 * Presents, as a data set the engine can walk, the detail rows whose key matches the master's
 * current key. The index from key text to row positions is built on the first lookup and then
 * kept, so the detail dataset must not change afterwards. first() picks the group for the master's
 * current row and next() steps through it.
 */
#include "report/grouped_rows.h"

#include <stdexcept>

namespace report {
namespace {

const std::vector<int> kNoRows;

// Keys compare as SQL's "=" compares text on both providers: trailing blanks
// do not count.
std::string keyText(const data::Value& key) {
  std::string text = key.asText();
  // "AB  " and "AB" fall into one group, and a key of only blanks becomes empty text, since
  // find_last_not_of gives npos and npos + 1 is 0.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

GroupedRows::GroupedRows(const data::Dataset& rows, std::string keyField, const DataSet& master,
                         std::string masterField)
    : rows_(&rows),
      keyField_(std::move(keyField)),
      master_(&master),
      masterField_(std::move(masterField)),
      shown_(&kNoRows) {}

const std::vector<int>& GroupedRows::rowsOfKey(const data::Value& key) {
  if (!indexed_) {
    indexed_ = true;
    const int keyIndex = rows_->fieldIndex(keyField_);
    if (keyIndex < 0) throw std::runtime_error("Detail rows have no key field " + keyField_);
    const int count = rows_->active() ? rows_->recordCount() : 0;
    for (int row = 0; row < count; ++row) {
      const data::Value value = rows_->valueAt(row, keyIndex);
      // Null keys join no group, and a null master key matches none.
      if (!value.isNull()) byKey_[keyText(value)].push_back(row);
    }
  }
  if (key.isNull()) return kNoRows;
  auto it = byKey_.find(keyText(key));
  return it == byKey_.end() ? kNoRows : it->second;
}

void GroupedRows::first() {
  position_ = 0;
  // A master past its last row shows no detail rows.
  shown_ = &rowsOfKey(master_->eof() ? data::Value() : master_->fieldValue(masterField_));
}

void GroupedRows::next() {
  if (!eof()) ++position_;
}

bool GroupedRows::eof() const {
  return position_ >= shown_->size();
}

bool GroupedRows::hasField(std::string_view field) const {
  return rows_->fieldIndex(field) >= 0;
}

data::Value GroupedRows::fieldValue(std::string_view field) const {
  if (eof()) throw std::out_of_range("No current detail row");
  return rows_->valueAt((*shown_)[position_], rows_->fieldIndex(field));
}

}  // namespace report
