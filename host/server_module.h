#pragma once

#include <string>
#include <vector>

#include "data/format.h"
#include "web/attempt_throttle.h"
#include "web/server_module.h"

// The session module's stored database connection settings, before the
// connection settings file re-points them at sign-in.
struct StoredConnectionSettings {
  std::string provider = "SQL Server";
  std::string server;
  std::string database = "QuendarDB";
  std::string userName = "sa";
  std::string password;
  int port = 0;
};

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

  // ODBC driver that reaches SQL Server ("FreeTDS"; Microsoft's driver on Windows).
  std::string odbcDriver = "FreeTDS";
  StoredConnectionSettings connection;
  // The password the connection settings file falls back on when it has none.
  // No password lives in the program: the installation's server settings file
  // supplies it (the shipped one carries the long-standing default).
  std::string databasePassword;
  // Client addresses that may open the sign-in form's hidden settings page.
  std::vector<std::string> settingsPageAddresses = {"127.0.0.1", "::1"};
  data::FormatSettings formatSettings;
  // Failed sign-ins per login name and per client address (shared by every
  // session; guards itself).
  mutable web::AttemptThrottle signInThrottle;
};

// The one server module of the process.
TUniServerModule* UniServerModule();
