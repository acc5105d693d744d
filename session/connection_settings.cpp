#include "session/connection_settings.h"

#include "db/apply_connection_settings.h"
#include "db/connection_settings_file.h"
#include "session/main_module.h"
#include "session/server_access.h"
#include "web/internal/session.h"

std::filesystem::path connectionSettingsFilePath() {
  web::Session* session = web::Session::current();
  const std::filesystem::path filesFolder =
      session ? std::filesystem::path(session->server().filesFolderPath()) : "files";
  return db::ConnectionSettingsFile::locationIn(filesFolder);
}

void logMissingSettingsFile(const std::filesystem::path& path) {
  if (web::Session* session = web::Session::current()) {
    session->server().log().write("No conf file ->" + path.string());
  }
}

bool LoadConnectionSettings() {
  TUniMainModule* module = UniMainModule();
  const TUniServerModule* server = sessionServerModule();
  if (!module || !server) return false;
  const db::ConnectionSettingsFile file(connectionSettingsFilePath());
  if (!file.exists()) {
    logMissingSettingsFile(file.path());
    return false;
  }
  data::Connection& connection = module->UniConnection1;
  connection.disconnect();
  const db::ConnectionSettings settings = file.read(server->databasePassword);
  db::applyConnectionSettings(settings, server->filesFolderPath(), connection);
  try {
    connection.connect();
  } catch (const std::exception&) {
    // The callers tell the user; a failed connection stays disconnected.
    return false;
  }
  return true;
}
