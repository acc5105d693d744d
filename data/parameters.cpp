/*
 * Holds a statement's parameters in order, found by name regardless of ASCII case; reset rebuilds
 * the list, and const lookups forward to non-const ones.
 */
#include "data/parameters.h"

#include <algorithm>
#include <cctype>

#include "data/errors.h"

namespace data {

bool sameName(std::string_view a, std::string_view b) {
  // Both ranges are given, so names of different lengths compare unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

void Parameters::reset(const std::vector<std::string>& names) {
  std::vector<Parameter> next;
  next.reserve(names.size());
  for (const auto& name : names) {
    // Searches the old list, still in place until the move below, so a kept name keeps its value.
    const Parameter* old = find(name);
    next.push_back({name, old ? old->value : Value()});
  }
  items_ = std::move(next);
}

Parameter* Parameters::find(std::string_view name) {
  for (auto& p : items_)
    if (sameName(p.name, name)) return &p;
  return nullptr;
}

const Parameter* Parameters::find(std::string_view name) const {
  return const_cast<Parameters*>(this)->find(name);
}

Parameter& Parameters::byName(std::string_view name) {
  if (Parameter* p = find(name)) return *p;
  throw DataError("Parameter '" + std::string(name) + "' not found");
}

const Parameter& Parameters::byName(std::string_view name) const {
  return const_cast<Parameters*>(this)->byName(name);
}

}  // namespace data
