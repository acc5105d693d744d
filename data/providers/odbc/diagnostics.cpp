/*
 * Reads a handle's ODBC diagnostic records and turns failed calls into exceptions: check sends the
 * first record's SQLSTATE and native error to constraintError and throws its ConstraintError, else
 * a DatabaseError with every record's text joined.
 */
#include "data/providers/odbc/diagnostics.h"

#include <sqlext.h>

#include "data/errors.h"
#include "data/providers/odbc/odbc_errors.h"

namespace data::odbc {

Diagnostics readDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
  Diagnostics found;
  // Records count from 1; the loop ends at the first one the driver does not return.
  for (SQLSMALLINT record = 1;; ++record) {
    SQLCHAR state[6] = {};
    SQLCHAR text[1024] = {};
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN rc =
        SQLGetDiagRec(handleType, handle, record, state, &nativeError, text, sizeof text, &length);
    if (!SQL_SUCCEEDED(rc)) break;
    if (record == 1) {
      found.sqlState = reinterpret_cast<const char*>(state);
      found.nativeError = nativeError;
    }
    // Each later record's text joins the message on its own line.
    if (!found.message.empty()) found.message += '\n';
    found.message += reinterpret_cast<const char*>(text);
  }
  if (found.message.empty()) found.message = "ODBC call failed";
  return found;
}

std::string diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
  return readDiagnostics(handleType, handle).message;
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle) {
  // SQL_NO_DATA is no failure here, such as a statement that touched no rows.
  if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return;
  const Diagnostics found = readDiagnostics(handleType, handle);
  if (auto constraint = constraintError(found.sqlState, found.nativeError, found.message))
    throw *constraint;
  throw DatabaseError(found.message);
}

std::string sqlState(SQLSMALLINT handleType, SQLHANDLE handle) {
  SQLCHAR state[6] = {};
  SQLCHAR text[16] = {};
  SQLINTEGER nativeError = 0;
  SQLSMALLINT length = 0;
  // A message longer than the buffer still reports its state.
  const SQLRETURN rc =
      SQLGetDiagRec(handleType, handle, 1, state, &nativeError, text, sizeof text, &length);
  if (!SQL_SUCCEEDED(rc)) return {};
  return reinterpret_cast<const char*>(state);
}

bool connectionLost(const std::string& state) {
  // Example: "08S01" is lost; "HY000" or a short state is not.
  return state.size() == 5 && state.compare(0, 2, "08") == 0;
}

}  // namespace data::odbc
