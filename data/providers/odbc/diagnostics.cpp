#include "data/providers/odbc/diagnostics.h"

#include <sqlext.h>

#include "data/errors.h"

namespace data::odbc {

std::string diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
  std::string message;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLCHAR state[6] = {};
    SQLCHAR text[1024] = {};
    SQLINTEGER nativeError = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN rc =
        SQLGetDiagRec(handleType, handle, record, state, &nativeError, text, sizeof text, &length);
    if (!SQL_SUCCEEDED(rc)) break;
    if (!message.empty()) message += '\n';
    message += reinterpret_cast<const char*>(text);
  }
  return message.empty() ? "ODBC call failed" : message;
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle) {
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) throw DatabaseError(diagnostics(handleType, handle));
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
  return state.size() == 5 && state.compare(0, 2, "08") == 0;
}

}  // namespace data::odbc
