#include "session/connection_settings.h"

#include "db/apply_connection_settings.h"
#include "db/connection_settings_file.h"
#include "session/main_module.h"
#include "web/framework.h"

std::filesystem::path connectionSettingsFilePath() {
  const TUniMainModule* module = UniMainModule();
  const std::filesystem::path filesFolder =
      module ? std::filesystem::path(module->server().filesFolderPath()) : "files";
  return db::ConnectionSettingsFile::locationIn(filesFolder);
}

void logMissingSettingsFile(const std::filesystem::path& path) {
  if (UniMainModule()) web::writeLog("No conf file ->" + path.string());
}

bool LoadConnectionSettings() {
  TUniMainModule* module = UniMainModule();
  if (!module) return false;
  const db::ConnectionSettingsFile file(connectionSettingsFilePath());
  if (!file.exists()) {
    logMissingSettingsFile(file.path());
    return false;
  }
  data::Connection& connection = module->UniConnection1;
  connection.disconnect();
  const db::ConnectionSettings settings = file.read(module->settings().databasePassword);
  db::applyConnectionSettings(settings, module->server().filesFolderPath(), connection);
  try {
    connection.connect();
  } catch (const std::exception&) {
    // The callers tell the user; a failed connection stays disconnected.
    return false;
  }
  return true;
}
