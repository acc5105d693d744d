#pragma once

#include <optional>
#include <string>

#include "data/errors.h"

namespace data::sqlite {

// The rule a refused statement broke, read from SQLite's extended result
// code and its message (the schema's width and money triggers word theirs as
// SQL Server does); nullopt when the refusal is no broken rule of a table.
std::optional<ConstraintError> constraintError(int extendedCode, const std::string& message);

// Raises the error of a refused statement: a ConstraintError where the rule
// is known, else a DatabaseError with SQLite's message.
[[noreturn]] void throwStatementError(int extendedCode, const std::string& message);

}  // namespace data::sqlite
