#pragma once

#include <string>
#include <string_view>

#include "data/value.h"

namespace data {

class Dataset;

// How a field gets its value.
enum class FieldKind {
  Data,    // a column of the result
  Lookup,  // computed from another dataset (see LookupFieldDef)
};

// The description of one field of a dataset.
struct FieldDef {
  std::string name;
  FieldType type = FieldType::Unknown;
  int size = 0;  // characters of a text field; 0 when unknown
  FieldKind kind = FieldKind::Data;
  bool readOnly = false;  // joined columns and look-up fields
};

// A handle on one field of a dataset's current row; cheap to copy, valid as
// long as the dataset keeps its field list (until it is closed).
class Field {
 public:
  Field(Dataset& dataset, int index) : dataset_(&dataset), index_(index) {}

  const FieldDef& def() const;
  const std::string& name() const { return def().name; }
  FieldType type() const { return def().type; }
  int size() const { return def().size; }
  bool readOnly() const { return def().readOnly; }
  int index() const { return index_; }

  // The value in the current row (null when there is no current row).
  Value value() const;
  bool isNull() const { return value().isNull(); }
  std::string asText() const { return value().asText(); }
  Currency asCurrency() const { return value().asCurrency(); }
  int64_t asInteger() const { return value().asInteger(); }
  bool asBool() const { return value().asBool(); }
  DateTime asDateTime() const { return value().asDateTime(); }

  // Sets the value in the current row, converted to the field's type; the
  // dataset must be in edit or insert state.
  void setValue(const Value& value) const;

 private:
  Dataset* dataset_;
  int index_;
};

}  // namespace data
