#pragma once

#include <memory>
#include <string>

struct sqlite3;

namespace soci {
class session;
}

namespace data::sqlite {

// Opens the database file through SOCI's sqlite3 backend; throws
// DatabaseError with SQLite's message when it cannot.
std::unique_ptr<soci::session> openSociSession(const std::string& databaseFile);

// The native handle of a session opened by openSociSession.
sqlite3* nativeHandle(soci::session& session);

}  // namespace data::sqlite
