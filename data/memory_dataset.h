#pragma once

#include <string>
#include <vector>

#include "data/dataset.h"

namespace data {

// Rows the program made itself, shown and edited as a list read from a
// database is. Only fields not declared read-only can be changed, in place;
// no row is added or removed through the dataset.
class MemoryDataset : public Dataset {
 public:
  MemoryDataset() = default;

  // Replaces the fields and rows and shows them from the first row.
  void fill(std::vector<FieldDef> fields, std::vector<std::vector<Value>> rows);

 protected:
  Fetched fetchRows() override { return {fields_, rows_}; }
  void writeInsert(std::vector<Value>& values) override;
  void writeUpdate(const std::vector<Value>& original, std::vector<Value>& values) override;
  void writeDelete(const std::vector<Value>& values) override;

 private:
  std::vector<FieldDef> fields_;
  std::vector<std::vector<Value>> rows_;
};

}  // namespace data
