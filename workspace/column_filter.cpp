#include "workspace/column_filter.h"

namespace workspace {

std::string trimmedFilterText(std::string_view text) {
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

void applyColumnFilter(data::Dataset& list, const std::string& fieldName,
                       const data::Value& value) {
  list.setFiltered(false);
  const std::string text = value.isNull() ? std::string() : value.asText();
  if (text.empty()) return;
  // A structured condition, never filter text built from what was typed:
  // the value cannot change what the filter does.
  list.setFilter(data::ContainsFilter{fieldName, trimmedFilterText(text)});
  list.setFiltered(true);
}

}  // namespace workspace
