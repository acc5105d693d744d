#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace data {

// A statement rewritten for binding: each ":name" became '?', and
// parameterOrder names the parameter of each placeholder in order (a name
// used twice appears twice).
struct PositionalStatement {
  std::string sql;
  std::vector<std::string> parameterOrder;
};

// Joins statement lines with line breaks, as a list of SQL lines reads.
std::string joinLines(const std::vector<std::string>& lines);

// The distinct parameter names of a statement in order of first use. Quoted
// text, quoted identifiers, comments and "::" are not parameters.
std::vector<std::string> scanParameterNames(std::string_view sql);

// Replaces every ":name" by '?' and drops comments (a driver might take a
// ":word" inside a comment for a parameter).
PositionalStatement toPositional(std::string_view sql);

// Adds a condition to a statement's WHERE clause: "WHERE (old) AND cond" when
// there is one, else a new "WHERE cond"; placed before GROUP BY, HAVING or
// ORDER BY of the outer statement.
std::string addCondition(std::string_view sql, std::string_view condition);

// The alias (or the name) of the first table of the outer FROM clause, or
// empty when it cannot be told.
std::string firstTableAlias(std::string_view sql);

// True for a plain SQL identifier ([A-Za-z_][A-Za-z0-9_]*): only such names
// enter generated statements.
bool isPlainIdentifier(std::string_view name);

}  // namespace data
