#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "data/dataset.h"
#include "report/data_set.h"

namespace report {

// The detail rows of every master row, read at once into one data-access
// dataset, shown a master row at a time: at each first() it shows the rows
// whose key field equals the master's current key, in the dataset's order,
// as a detail dataset linked to that master would after fetching again.
// Keys match as SQL's "=" matches text (trailing blanks do not count), and a
// null key on either side matches nothing.
class GroupedRows : public DataSet {
 public:
  GroupedRows(const data::Dataset& rows, std::string keyField, const DataSet& master,
              std::string masterField);

  void first() override;
  void next() override;
  bool eof() const override;
  bool hasField(std::string_view field) const override;
  data::Value fieldValue(std::string_view field) const override;

 private:
  const std::vector<int>& rowsOfKey(const data::Value& key);

  const data::Dataset* rows_;
  std::string keyField_;
  const DataSet* master_;
  std::string masterField_;
  // Visible positions of the rows of each key, built at the first first().
  std::unordered_map<std::string, std::vector<int>> byKey_;
  bool indexed_ = false;
  const std::vector<int>* shown_ = nullptr;
  size_t position_ = 0;
};

}  // namespace report
