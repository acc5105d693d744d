/*
 * Loads database connection settings from the file kept in the server's files folder and
 * reconnects the module's connection with them. A missing file is logged and leaves the connection
 * as it was. Otherwise the connection is closed, set up again and reopened, and false means it did
 * not open.
 */
#include "session/connection_settings.h"

#include "db/apply_connection_settings.h"
#include "db/connection_settings_file.h"
#include "session/main_module.h"

std::filesystem::path connectionSettingsFilePath(const web::ServerModule& server) {
  return db::ConnectionSettingsFile::locationIn(std::filesystem::path(server.filesFolderPath()));
}

void logMissingSettingsFile(web::ServerModule& server, const std::filesystem::path& path) {
  server.log().write("No conf file ->" + path.string());
}

bool LoadConnectionSettings(TUniMainModule& module) {
  const db::ConnectionSettingsFile file(connectionSettingsFilePath(module.server()));
  // Checked before disconnecting, so a missing file does not drop a live connection.
  if (!file.exists()) {
    logMissingSettingsFile(module.server(), file.path());
    return false;
  }
  data::Connection& connection = module.UniConnection1;
  // The settings are applied to a closed connection, and only then is it opened again.
  connection.disconnect();
  const db::ConnectionSettings settings = file.read(module.settings().databasePassword);
  db::applyConnectionSettings(settings, module.server().filesFolderPath(), connection);
  try {
    connection.connect();
  } catch (const std::exception&) {
    // The callers tell the user; a failed connection stays disconnected.
    return false;
  }
  return true;
}
