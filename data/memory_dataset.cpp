#include "data/memory_dataset.h"

#include <utility>

#include "data/errors.h"

namespace data {

void MemoryDataset::fill(std::vector<FieldDef> fields, std::vector<std::vector<Value>> rows) {
  close();
  fields_ = std::move(fields);
  rows_ = std::move(rows);
  open();
}

void MemoryDataset::writeInsert(std::vector<Value>&) {
  // Nothing the user could add means anything here.
  throw Abort();
}

void MemoryDataset::writeUpdate(const std::vector<Value>&, std::vector<Value>&) {
  // The posted values stay in the row on show; nothing else holds them.
}

void MemoryDataset::writeDelete(const std::vector<Value>&) {
  throw Abort();
}

}  // namespace data
