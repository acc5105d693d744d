#pragma once

#include <string>

#include "data/value.h"

namespace data {

class Dataset;

// A look-up field: for each row, the row of lookupDataset whose lookupKeyField
// equals this row's keyField gives the value of its resultField. Null when the
// key is null or matches nothing; never stored.
struct LookupFieldDef {
  std::string name;
  FieldType type = FieldType::Text;
  int size = 0;
  std::string keyField;
  Dataset* lookupDataset = nullptr;
  std::string lookupKeyField;
  std::string lookupResultField;
};

}  // namespace data
