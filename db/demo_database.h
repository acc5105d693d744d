#pragma once

#include <filesystem>
#include <functional>

namespace data {
class Connection;
}

namespace db {

// Runs the SQLite schema script on an open (empty) SQLite connection.
void createSqliteSchema(data::Connection& connection);

// Runs the demo data script on a connection that holds the schema.
void loadDemoData(data::Connection& connection);

// Creates an SQLite database at path when no file is there, filling it with
// fill, and returns whether it made one. An existing file is never touched. The
// database is built in a new file beside path and moved into place only when
// fill has finished, so a failure leaves nothing behind; the error goes on.
bool createSqliteDatabase(const std::filesystem::path& path,
                          const std::function<void(data::Connection&)>& fill);

// Creates the SQLite demo database at path when no file is there, and returns
// whether it made one. An existing file is never touched. The database is
// built in a new file beside path and moved into place only when complete, so
// a failed run leaves nothing behind.
bool createDemoDatabase(const std::filesystem::path& path);

}  // namespace db
