#pragma once

#include <memory>
#include <string>

#include "data/provider.h"

namespace data::odbc {

// How the database behind an ODBC driver reports the identity of an insert.
enum class IdentityDialect {
  SqlServer,  // "SELECT SCOPE_IDENTITY()" in the same batch as the insert
  Sqlite,     // "SELECT last_insert_rowid()" right after it
};

// Opens a connection through the ODBC driver manager with a complete
// connection string; loginTimeoutSeconds 0 leaves the driver's default.
std::unique_ptr<ProviderSession> open(const std::string& connectionString, IdentityDialect dialect,
                                      int loginTimeoutSeconds = 0);

}  // namespace data::odbc
