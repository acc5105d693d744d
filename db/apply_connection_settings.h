#pragma once

#include <filesystem>

#include "db/connection_settings_file.h"

namespace data {
class Connection;
}

namespace db {

// Points a (disconnected) connection at the settings: server, database, user
// name, password, port, then provider, in that order. For the SQLite provider
// the database is the file DB_NAME names, under the files folder unless
// absolute; a missing SQLite file is refused, never created. Does not connect.
void applyConnectionSettings(const ConnectionSettings& settings,
                             const std::filesystem::path& filesFolder,
                             data::Connection& connection);

}  // namespace db
