#pragma once

#include <string>

#include "data/connection.h"
#include "data/data_source.h"
#include "data/query.h"
#include "session/session_settings.h"
#include "web/registry.h"
#include "web/session_module.h"

// The session module: one per browser session. Owns the session's only
// database connection, the look-up lists the workspace binds to, and the
// signed-in user's state. Members are declared in creation order, so they are
// freed in the reverse order: data sources, then queries, then the connection.
class TUniMainModule : public web::SessionModule {
 public:
  // Builds the components and points the connection at the stored settings;
  // connects nothing yet. Both arguments outlive the module.
  TUniMainModule(web::ServerModule& server, const SessionSettings& settings);

  // Session start: runs the creation handler and opens nothing, so that a
  // login page costs no connection and a stored database that cannot be
  // opened never keeps the login form from appearing. The connection opens
  // when first used (the sign-in, or any query opened on it).
  void created() override;

  // The page title and the text for a session that no longer exists; the
  // registry hands them to the browser page.
  static web::PageTexts pageTexts();

  // The visual themes of the first design (desktop, touch). Nothing reads
  // them: the browser page has one look on every device.
  static constexpr const char* Theme = "neptune";
  static constexpr const char* TouchTheme = "material";

  // The installation's settings every session shares.
  const SessionSettings& settings() const { return settings_; }

  data::Connection UniConnection1;
  data::Query UniQuery11;
  data::DataSource UniDataSource11;
  data::Query UniQuery12;
  data::DataSource UniDataSource12;
  data::Query UniQuery13;
  data::DataSource UniDataSource13;
  data::Query UniQuery14;
  data::DataSource UniDataSource14;

  // The signed-in user's state; empty until a sign-in succeeds.
  std::string UserName;
  std::string UserCode;
  // The name the user signed in with: the change trail records it.
  std::string UserLogin;
  std::string UserPassword;
  std::string GroupData;

 private:
  void UniMainModuleCreate(web::SessionModule* sender);

  const SessionSettings& settings_;
};
