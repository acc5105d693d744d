#include "host/server_module.h"

#include "host/server_settings_file.h"

TUniServerModule::TUniServerModule() {
  settings.tempFolder = "temp/";
  settings.title = "New Application";
  settings.connectionErrorMessage = "Connection Error";
  settings.connectionRetryMessage = "Retrying...";
  sessionSettings.signInThrottle = &signInThrottle;
}

void TUniServerModule::firstInit(const std::filesystem::path& programFile) {
  web::ServerModule::firstInit(programFile);
  std::error_code ec;
  if (std::filesystem::is_regular_file(settingsFilePath(), ec)) {
    applyServerSettingsFile(settingsFilePath(), *this);
  }
  data::setFormatSettings(formatSettings);
}

std::filesystem::path TUniServerModule::settingsFilePath() const {
  return std::filesystem::path(filesFolderPath()) / "etc" / "server.json";
}

TUniServerModule* UniServerModule() {
  return dynamic_cast<TUniServerModule*>(web::serverModule());
}
