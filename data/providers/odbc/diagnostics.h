#pragma once

#include <sql.h>

#include <string>

namespace data::odbc {

// The driver's diagnostic records of a handle, joined into one message, with
// the first record's SQLSTATE and native error number.
struct Diagnostics {
  std::string message;
  std::string sqlState;
  long nativeError = 0;
};

Diagnostics readDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// The driver's diagnostic records of a handle, joined into one message.
std::string diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// Throws unless the call succeeded (or found no data): ConstraintError when
// the statement broke a rule of a table, else DatabaseError with the handle's
// diagnostics.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle);

// The five-character state of the handle's first diagnostic record; empty
// when there is none.
std::string sqlState(SQLSMALLINT handleType, SQLHANDLE handle);

// Whether a state says the link to the database is gone (class 08): every
// statement prepared on it is gone with it.
bool connectionLost(const std::string& state);

}  // namespace data::odbc
