#include "workspace/row_list.h"

#include <utility>

#include "data/errors.h"

namespace workspace {

void RowList::fill(std::vector<data::FieldDef> fields, std::vector<std::vector<data::Value>> rows) {
  close();
  fields_ = std::move(fields);
  rows_ = std::move(rows);
  open();
}

void RowList::writeInsert(std::vector<data::Value>&) {
  // Nothing the user could add means anything here.
  throw data::Abort();
}

void RowList::writeUpdate(const std::vector<data::Value>&, std::vector<data::Value>&) {
  // The posted values stay in the row on show; nothing else holds them.
}

void RowList::writeDelete(const std::vector<data::Value>&) {
  throw data::Abort();
}

}  // namespace workspace
