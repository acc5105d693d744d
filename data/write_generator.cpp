/*
 * Builds parameterised INSERT, UPDATE and DELETE statements from an UpdateSpec and named field
 * values, with each value pushed as a parameter in the order its '?' appears in the SQL text.
 * Table and field names are checked as plain identifiers before they enter the text, and identity
 * key fields are left out of the column and SET lists. UPDATE and DELETE share appendKeyCondition,
 * which finds the row by its key values plus any values as they were read.
 */
#include "data/write_generator.h"

#include "data/errors.h"
#include "data/parameters.h"
#include "data/sql_statement.h"

namespace data {
namespace {

// Names enter the SQL text, so only plain identifiers from the declaration
// are accepted.
const std::string& checked(const std::string& name) {
  if (!isPlainIdentifier(name)) throw DataError("Invalid name in update declaration: " + name);
  return name;
}

bool isIdentityKey(const UpdateSpec& spec, const std::string& field) {
  // A key field counts as an identity only when the spec marks its key as one; names are compared
  // with sameName.
  if (!spec.identityKey) return false;
  for (const auto& key : spec.keyFields)
    if (sameName(key, field)) return true;
  return false;
}

void appendKeyCondition(GeneratedStatement& out, const std::vector<NamedValue>& key,
                        const std::vector<NamedValue>& asRead) {
  // Without key fields the WHERE clause would be empty, and the statement would reach every row.
  if (key.empty()) throw DataError("No key fields declared for writing");
  out.sql += " WHERE ";
  for (size_t i = 0; i < key.size(); ++i) {
    if (i) out.sql += " AND ";
    // "= ?" with a null never matches, so a null key is refused rather than giving a statement
    // that finds no row.
    if (key[i].value.isNull())
      throw DataError("Cannot find the row: key field '" + key[i].field + "' is empty");
    out.sql += checked(key[i].field) + " = ?";
    // Parameters are pushed in the order of their marks, key values first and then the as-read
    // values.
    out.params.push_back(key[i].value);
  }
  // "col = NULL" is never true: a value read as null is checked as such.
  for (const auto& column : asRead) {
    if (column.value.isNull()) {
      out.sql += " AND " + checked(column.field) + " IS NULL";
    } else {
      out.sql += " AND " + checked(column.field) + " = ?";
      out.params.push_back(column.value);
    }
  }
}

}  // namespace

GeneratedStatement generateInsert(const UpdateSpec& spec, const std::vector<NamedValue>& values) {
  GeneratedStatement out;
  std::string columns, marks;
  for (const auto& v : values) {
    // Null values are left out, so those columns take whatever the database fills in; identity
    // keys are left for the database to assign.
    if (v.value.isNull() || isIdentityKey(spec, v.field)) continue;
    if (!columns.empty()) columns += ", ", marks += ", ";
    columns += checked(v.field);
    marks += '?';
    out.params.push_back(v.value);
  }
  out.sql = "INSERT INTO " + checked(spec.table) +
            (columns.empty() ? " DEFAULT VALUES" : " (" + columns + ") VALUES (" + marks + ")");
  return out;
}

GeneratedStatement generateUpdate(const UpdateSpec& spec, const std::vector<NamedValue>& changed,
                                  const std::vector<NamedValue>& oldKey,
                                  const std::vector<NamedValue>& asRead) {
  GeneratedStatement out;
  out.sql = "UPDATE " + checked(spec.table) + " SET ";
  bool any = false;
  for (const auto& v : changed) {
    if (isIdentityKey(spec, v.field)) continue;
    if (any) out.sql += ", ";
    out.sql += checked(v.field) + " = ?";
    out.params.push_back(v.value);
    any = true;
  }
  // With nothing to set, the result is an empty statement, returned before the key checks, so a
  // missing key throws nothing here.
  if (!any) return {};
  appendKeyCondition(out, oldKey, asRead);
  return out;
}

GeneratedStatement generateDelete(const UpdateSpec& spec, const std::vector<NamedValue>& key,
                                  const std::vector<NamedValue>& asRead) {
  GeneratedStatement out;
  out.sql = "DELETE FROM " + checked(spec.table);
  appendKeyCondition(out, key, asRead);
  return out;
}

}  // namespace data
