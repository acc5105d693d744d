#pragma once

#include "session/session_settings.h"
#include "web/attempt_throttle.h"
#include "web/server_module.h"

// The program's server module: the web layer's server settings plus what an
// installation may change through files/etc/server.json.
class TUniServerModule : public web::ServerModule {
 public:
  TUniServerModule();

  // Records the folders and the log, then applies the installation's server
  // settings file when it exists (the program never creates it).
  void firstInit(const std::filesystem::path& programFile) override;

  // The server settings file: files folder + "etc/server.json".
  std::filesystem::path settingsFilePath() const;
  // The fonts set-up of the pay slips: files folder + "report/fonts.conf".
  std::filesystem::path fontConfigFilePath() const;

  // What every session's module is made with (see register_classes.cpp).
  SessionSettings sessionSettings;
  // Failed sign-ins per login name and per client address, shared by every
  // session through sessionSettings (guards itself).
  web::AttemptThrottle signInThrottle;

 private:
  // Says once, in the log, which installed font stands in for a font of the
  // fonts set-up that this host lacks.
  void logFontStandIns();
};
