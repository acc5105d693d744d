// Kept apart from the provider: SOCI's sqlite3 header wraps the SQLite API in
// a namespace of its own, which clashes with the plain <sqlite3.h>.
#include "data/providers/sqlite/soci_sqlite_session.h"

#include <soci/soci.h>
#include <soci/sqlite3/soci-sqlite3.h>

#include "data/errors.h"

namespace data::sqlite {

std::unique_ptr<soci::session> openSociSession(const std::string& databaseFile) {
  // Quoted, so that a path with blanks or '=' reaches SQLite unchanged.
  std::string quoted = "db=\"";
  for (char c : databaseFile) {
    if (c == '"') throw DatabaseError("Invalid database file name: " + databaseFile);
    quoted += c;
  }
  quoted += '"';
  try {
    return std::make_unique<soci::session>(soci::sqlite3, quoted);
  } catch (const soci::soci_error& e) {
    throw DatabaseError(e.get_error_message());
  }
}

sqlite3* nativeHandle(soci::session& session) {
  auto* backend = static_cast<soci::sqlite3_session_backend*>(session.get_backend());
  return reinterpret_cast<sqlite3*>(backend->conn_);
}

}  // namespace data::sqlite
