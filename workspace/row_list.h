#pragma once

#include <string>
#include <vector>

#include "data/dataset.h"

namespace workspace {

// Rows the program made itself, shown in a grid as a list of the database
// is: the choices and findings of the month-end tools. Only the fields named
// editable can be changed, in place; no row is added or removed by the user.
class RowList : public data::Dataset {
 public:
  RowList() = default;

  // Replaces the fields and rows and shows them from the first row.
  void fill(std::vector<data::FieldDef> fields, std::vector<std::vector<data::Value>> rows);

 protected:
  Fetched fetchRows() override { return {fields_, rows_}; }
  void writeInsert(std::vector<data::Value>& values) override;
  void writeUpdate(const std::vector<data::Value>& original,
                   std::vector<data::Value>& values) override;
  void writeDelete(const std::vector<data::Value>& values) override;

 private:
  std::vector<data::FieldDef> fields_;
  std::vector<std::vector<data::Value>> rows_;
};

}  // namespace workspace
