#include "data/providers/sqlite/sqlite_errors.h"

#include <sqlite3.h>

#include <string_view>

namespace data::sqlite {
namespace {

using Kind = ConstraintError::Kind;

struct Place {
  std::string table;
  std::string column;
};

// "UNIQUE constraint failed: employees.code" (several columns of one key
// follow with ", "): the first column names the place.
Place placeAfterColon(std::string_view message) {
  const size_t colon = message.find(": ");
  if (colon == std::string_view::npos) return {};
  std::string_view columns = message.substr(colon + 2);
  columns = columns.substr(0, columns.find(','));
  const size_t dot = columns.find('.');
  if (dot == std::string_view::npos) return {{}, std::string(columns)};
  return {std::string(columns.substr(0, dot)), std::string(columns.substr(dot + 1))};
}

// The text quoted after a word, such as "table 'payment'".
std::string quotedAfter(std::string_view message, std::string_view word) {
  const size_t at = message.find(word);
  if (at == std::string_view::npos) return {};
  const size_t open = message.find('\'', at + word.size());
  if (open == std::string_view::npos) return {};
  const size_t close = message.find('\'', open + 1);
  if (close == std::string_view::npos) return {};
  return std::string(message.substr(open + 1, close - open - 1));
}

// The schema's triggers: "String or binary data would be truncated in table
// 'payment', column 'montid'" and "Cannot convert a char value to money in
// table 'payment', column 'money'".
std::optional<ConstraintError> triggerError(const std::string& message) {
  Kind kind;
  if (message.rfind("String or binary data would be truncated", 0) == 0) {
    kind = Kind::TooLong;
  } else if (message.rfind("Cannot convert", 0) == 0) {
    kind = Kind::NotANumber;
  } else {
    // Another trigger's own words: no rule this layer knows.
    return std::nullopt;
  }
  return ConstraintError(kind, message, quotedAfter(message, "in table "),
                         quotedAfter(message, ", column "));
}

}  // namespace

std::optional<ConstraintError> constraintError(int extendedCode, const std::string& message) {
  switch (extendedCode) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY: {
      Place place = placeAfterColon(message);
      return ConstraintError(Kind::Unique, message, std::move(place.table),
                             std::move(place.column));
    }
    case SQLITE_CONSTRAINT_NOTNULL: {
      Place place = placeAfterColon(message);
      return ConstraintError(Kind::NotNull, message, std::move(place.table),
                             std::move(place.column));
    }
    case SQLITE_CONSTRAINT_TRIGGER:
      return triggerError(message);
    case SQLITE_CONSTRAINT_FOREIGNKEY:
      return ConstraintError(Kind::ForeignKey, message);
    default:
      break;
  }
  if (extendedCode == SQLITE_CONSTRAINT_CHECK) return ConstraintError(Kind::Check, message);
  return std::nullopt;
}

void throwStatementError(int extendedCode, const std::string& message) {
  if (auto constraint = constraintError(extendedCode, message)) throw *constraint;
  throw DatabaseError(message);
}

}  // namespace data::sqlite
