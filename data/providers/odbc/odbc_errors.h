#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/errors.h"

namespace data::odbc {

// The rule a refused statement broke, from the first diagnostic record's
// SQLSTATE and the server's native error number (SQL Server's where it gives
// one); the message only tells the table and column. nullopt when the
// refusal is no broken rule of a table.
std::optional<ConstraintError> constraintError(std::string_view sqlState, long nativeError,
                                               const std::string& message);

}  // namespace data::odbc
