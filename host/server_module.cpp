#include "host/server_module.h"

#include "host/server_settings_file.h"
#include "report/font_setup.h"

TUniServerModule::TUniServerModule() {
  settings.tempFolder = "temp/";
  settings.title = "New Application";
  settings.connectionErrorMessage = "Connection Error";
  settings.connectionRetryMessage = "Retrying...";
  // Sessions reach the module's own throttle through this pointer, so all of them count failures
  // in one place.
  sessionSettings.signInThrottle = &signInThrottle;
}

void TUniServerModule::firstInit(const std::filesystem::path& programFile) {
  // The settings file is applied after the base call, so its values overwrite the defaults set in
  // the constructor.
  web::ServerModule::firstInit(programFile);
  std::error_code ec;
  // A failure while checking goes into ec, so it counts as no file and the defaults stay.
  if (std::filesystem::is_regular_file(settingsFilePath(), ec)) {
    applyServerSettingsFile(settingsFilePath(), *this);
  }
  logFontStandIns();
}

std::filesystem::path TUniServerModule::fontConfigFilePath() const {
  return std::filesystem::path(filesFolderPath()) / "report" / "fonts.conf";
}

void TUniServerModule::logFontStandIns() {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fontConfigFilePath(), ec)) return;
  for (const report::FontStandIn& s : report::fontStandIns(fontConfigFilePath())) {
    log().write("Font \"" + s.family + "\" is not installed: " +
                (s.standIn.empty() ? std::string("no font") : "\"" + s.standIn + "\"") +
                " stands in for it");
  }
}

std::filesystem::path TUniServerModule::settingsFilePath() const {
  return std::filesystem::path(filesFolderPath()) / "etc" / "server.json";
}
