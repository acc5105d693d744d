#pragma once

#include <string_view>

#include "data/value.h"

namespace report {

// A data set as the engine reads it: a cursor over rows in the set's own
// order and filter. Moving the cursor is what makes linked detail sets follow.
class DataSet {
 public:
  virtual ~DataSet() = default;
  // Moves to the first row (eof() when there is none).
  virtual void first() = 0;
  // Moves to the following row; past the last one eof() becomes true.
  virtual void next() = 0;
  // True when the cursor stands past the last row or the set is empty.
  virtual bool eof() const = 0;
  // True when the set has a field of that name.
  virtual bool hasField(std::string_view field) const = 0;
  // The current row's value of a field; throws when there is no such field or row.
  virtual data::Value fieldValue(std::string_view field) const = 0;
};

}  // namespace report
