#pragma once

#include <string>
#include <vector>

#include "db/connection_settings_file.h"
#include "payslip/ktb_file.h"
#include "web/attempt_throttle.h"

// What the installation tells every session: where its connection points
// when it starts, the ODBC driver, the password the settings file falls back
// on and the client addresses that may open the sign-in form's settings page.
struct SessionSettings {
  // The session module's stored connection, before the connection settings
  // file re-points it at sign-in (SQLite files lie under the files folder).
  db::ConnectionSettings storedConnection{.server = "",
                                          .database = "QuendarDB",
                                          .userName = "sa",
                                          .password = "",
                                          .port = 0,
                                          .providerName = "SQL Server"};
  // ODBC driver that reaches SQL Server ("FreeTDS"; Microsoft's driver on Windows).
  std::string odbcDriver = "FreeTDS";
  // The password the connection settings file falls back on when it has none.
  // No password lives in the program: the installation's server settings file
  // supplies it (the shipped one carries the long-standing default).
  std::string databasePassword;
  // The organisation's full name and its short form, as its staff write them:
  // the sign-in form, the workspace caption and the slip's heading show them.
  std::string organisationName = "องค์การบริหารส่วนจังหวัดเควนดาร์";
  std::string organisationShortName = "อบจ.เควนดาร์";
  // The organisation's direct-credit agreement with Krungthai Bank: the
  // company ID the bank gave it, the account and branch the salaries are paid
  // from, and the sender's name on the transfers (the organisation's name
  // when empty). None until the installation names them.
  payslip::KtbSettings bankFile;
  // Client addresses that may open the sign-in form's hidden settings page.
  std::vector<std::string> settingsPageAddresses = {"127.0.0.1", "::1"};
  // The process's count of failed sign-ins (the server module's); none: no
  // throttling.
  web::AttemptThrottle* signInThrottle = nullptr;
};
