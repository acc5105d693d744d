#pragma once

#include <map>
#include <string>
#include <vector>

#include "report/data_set.h"

namespace report {

// A data set over rows held in memory, for tests and benchmarks. Linked to a
// master, it shows only the rows whose key field equals the master's current
// key, re-read at every first(), as a data-access detail set refetches.
class MemoryDataSet : public DataSet {
 public:
  using Row = std::map<std::string, data::Value, std::less<>>;

  explicit MemoryDataSet(std::vector<std::string> fields, std::vector<Row> rows = {});

  // Follows the master's current row by equal values of the key field.
  void linkTo(const DataSet& master, std::string masterField, std::string detailField);
  void addRow(Row row) {
    rows_.push_back(std::move(row));
    index_.clear();
  }
  // The cursor's place among the shown rows; -1 before first().
  int position() const { return position_; }
  // Counts first() calls: a detail set refetches once per master row.
  int fetches() const { return fetches_; }

  void first() override;
  void next() override;
  bool eof() const override;
  bool hasField(std::string_view field) const override;
  data::Value fieldValue(std::string_view field) const override;

 private:
  const std::vector<size_t>& rowsOfKey(const data::Value& key);

  std::vector<std::string> fields_;
  std::vector<Row> rows_;
  const DataSet* master_ = nullptr;
  std::string masterField_;
  std::string detailField_;
  // The rows shown for the current master key, and those of every key.
  std::vector<size_t> all_;
  const std::vector<size_t>* shown_ = &all_;
  std::map<std::string, std::vector<size_t>> index_;
  int position_ = -1;
  int fetches_ = 0;
};

}  // namespace report
