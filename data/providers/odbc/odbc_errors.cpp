#include "data/providers/odbc/odbc_errors.h"

namespace data::odbc {
namespace {

using Kind = ConstraintError::Kind;

// SQL Server's native error numbers for the rules a user's row can break.
constexpr long kDuplicateKey = 2627;       // primary key or unique constraint
constexpr long kDuplicateIndexKey = 2601;  // unique index
constexpr long kNullNotAllowed = 515;      // NOT NULL column
constexpr long kTruncated = 8152;          // too long, column not named
constexpr long kTruncatedInColumn = 2628;  // too long, table and column named
constexpr long kConstraintConflict = 547;  // foreign key or check
constexpr long kCharToMoney = 235;         // text in a money column
constexpr long kCharToNumber = 245;        // text in an int column
constexpr long kCharToNumeric = 8114;      // text in a decimal column

// The text quoted after a word, in single or double quotes, such as
// "column 'cstat'" or "table \"dbo.payment\"".
std::string quotedAfter(std::string_view message, std::string_view word) {
  const size_t at = message.find(word);
  if (at == std::string_view::npos) return {};
  const size_t open = message.find_first_of("'\"", at + word.size());
  if (open == std::string_view::npos || open > at + word.size() + 1) return {};
  const size_t close = message.find(message[open], open + 1);
  if (close == std::string_view::npos) return {};
  return std::string(message.substr(open + 1, close - open - 1));
}

// "salary.dbo.payment" names the table "payment".
std::string unqualified(std::string name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(dot + 1);
}

ConstraintError placed(Kind kind, const std::string& message, std::string_view tableWord) {
  return ConstraintError(kind, message, unqualified(quotedAfter(message, tableWord)),
                         quotedAfter(message, "column "));
}

}  // namespace

std::optional<ConstraintError> constraintError(std::string_view sqlState, long nativeError,
                                               const std::string& message) {
  switch (nativeError) {
    case kDuplicateKey:
    case kDuplicateIndexKey:
      return placed(Kind::Unique, message, "object ");
    case kNullNotAllowed:
      return placed(Kind::NotNull, message, "table ");
    case kTruncated:
    case kTruncatedInColumn:
      return placed(Kind::TooLong, message, "table ");
    case kConstraintConflict:
      return placed(message.find("FOREIGN KEY") != std::string::npos ||
                            message.find("REFERENCE") != std::string::npos
                        ? Kind::ForeignKey
                        : Kind::Check,
                    message, "table ");
    case kCharToMoney:
    case kCharToNumber:
    case kCharToNumeric:
      return ConstraintError(Kind::NotANumber, message);
    default:
      break;
  }
  // Other drivers and servers: the class of the SQLSTATE alone.
  if (sqlState == "23000") return ConstraintError(Kind::Check, message);
  if (sqlState == "22001") return ConstraintError(Kind::TooLong, message);
  if (sqlState == "22018") return ConstraintError(Kind::NotANumber, message);
  return std::nullopt;
}

}  // namespace data::odbc
