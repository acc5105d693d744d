#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/value.h"

namespace data {

// A named statement parameter; null until set, typed by the value given.
struct Parameter {
  std::string name;
  Value value;
};

// The parameters of a statement, found by scanning it; names compare without
// regard to case.
class Parameters {
 public:
  // Replaces the list with the given names, keeping values of names kept.
  void reset(const std::vector<std::string>& names);

  // The parameter of that name; throws DataError when the statement has none.
  Parameter& byName(std::string_view name);
  const Parameter& byName(std::string_view name) const;
  Parameter* find(std::string_view name);
  const Parameter* find(std::string_view name) const;
  void setValue(std::string_view name, Value value) { byName(name).value = std::move(value); }
  const Value& value(std::string_view name) const { return byName(name).value; }

  const std::vector<Parameter>& items() const { return items_; }
  size_t size() const { return items_.size(); }

 private:
  std::vector<Parameter> items_;
};

// Compares two names without regard to ASCII letter case.
bool sameName(std::string_view a, std::string_view b);

}  // namespace data
