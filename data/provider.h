#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/value.h"

namespace data {

// One column of a result as the provider describes it: the type is taken from
// the column's declared type, so every value of the column has that kind.
struct ColumnInfo {
  std::string name;
  FieldType type = FieldType::Unknown;
  int size = 0;  // characters of a text column; 0 when unknown
};

// A whole result, fetched at once; each value already has its column's type.
struct ResultSet {
  std::vector<ColumnInfo> columns;
  std::vector<std::vector<Value>> rows;
};

// An open database connection of one provider. Statements take their
// parameters as '?' placeholders, bound in order; values never enter the SQL
// text. Every failure throws DatabaseError with the database's own message.
class ProviderSession {
 public:
  virtual ~ProviderSession() = default;

  // Runs a statement and fetches every row of its result.
  virtual ResultSet query(const std::string& sql, const std::vector<Value>& params) = 0;
  // Runs a statement without a result and returns the number of rows it touched.
  virtual int64_t execute(const std::string& sql, const std::vector<Value>& params) = 0;
  // Runs an insert and returns the identity value the database generated for it.
  virtual Value insertReturningIdentity(const std::string& sql,
                                        const std::vector<Value>& params) = 0;
  // Runs several statements without parameters, such as a schema script.
  virtual void executeScript(const std::string& script) = 0;

  // A transaction: the statements run between begin and commit are kept
  // together or, on rollback, none of them is. Rollback after a failed
  // begin or commit is harmless. Transactions do not nest here: the
  // connection keeps count.
  virtual void beginTransaction() = 0;
  virtual void commitTransaction() = 0;
  virtual void rollbackTransaction() = 0;
};

// Maps a declared column type ("money", "nvarchar(50)", "bit", "datetime") to
// a field type and size; empty or unknown declarations give Unknown.
ColumnInfo columnFromDeclaredType(std::string name, std::string_view declaredType);

}  // namespace data
