#include "db/apply_connection_settings.h"

#include "data/connection.h"
#include "data/parameters.h"

namespace db {

void applyConnectionSettings(const ConnectionSettings& settings,
                             const std::filesystem::path& filesFolder,
                             data::Connection& connection) {
  const bool sqlite = data::sameName(settings.providerName, data::Connection::kSqlite);
  connection.setServer(settings.server);
  connection.setDatabase(sqlite ? sqliteDatabasePath(settings.database, filesFolder).string()
                                : settings.database);
  connection.setUserName(settings.userName);
  connection.setPassword(settings.password);
  connection.setPort(settings.port);
  connection.setProviderName(sqlite ? data::Connection::kSqlite : settings.providerName);
  // The settings page can name any file: a missing one is an error, never a
  // new empty database.
  connection.setCreateIfMissing(false);
}

}  // namespace db
