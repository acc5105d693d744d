#include "session/main_module.h"

#include "data/errors.h"
#include "db/apply_connection_settings.h"
#include "session/server_access.h"
#include "web/session.h"

namespace {

// The module's stored connection settings, as the server keeps them for every
// session (SQLite files lie under the files folder).
void applyStoredSettings(data::Connection& connection) {
  const TUniServerModule* server = sessionServerModule();
  if (!server) return;
  const StoredConnectionSettings& stored = server->connection;
  db::ConnectionSettings settings;
  settings.server = stored.server;
  settings.database = stored.database;
  settings.userName = stored.userName;
  settings.password = stored.password;
  settings.port = stored.port;
  settings.providerName = stored.provider;
  db::applyConnectionSettings(settings, server->filesFolderPath(), connection);
  connection.setOdbcDriver(server->odbcDriver);
}

}  // namespace

TUniMainModule::TUniMainModule()
    : UniQuery11(UniConnection1),
      UniDataSource11(&UniQuery11),
      UniQuery12(UniConnection1),
      UniDataSource12(&UniQuery12),
      UniQuery13(UniConnection1),
      UniDataSource13(&UniQuery13),
      UniQuery14(UniConnection1) {
  Theme = "neptune";
  TouchTheme = "material";
  Title = "E-service Quendar";
  InvalidSessionMessage = "session Timeout. กรุณาเข้าใช้งานใหม่";
  UniQuery11.setName("UniQuery11");
  UniQuery12.setName("UniQuery12");
  UniQuery13.setName("UniQuery13");
  UniQuery14.setName("UniQuery14");

  applyStoredSettings(UniConnection1);
  UniQuery11.setSql({"select * from SRposition"});
  UniQuery12.setSql({"select * from mdep"});
  UniQuery13.setSql({"select * from SRgroup"});
  UniQuery14.setSql({
      "-- The employees of one data group: the workspace sets groupdata to the",
      "-- group of the signed-in user and reopens the list; before sign-in the",
      "-- parameter is null and the list is empty.",
      "SELECT * FROM employees",
      "WHERE groupdata =:groupdata",
      "ORDER BY code",
  });
  // UniDataSource14 presents no data set: the pick list naming it lists nothing.
}

void TUniMainModule::created() {
  try {
    UniConnection1.connect();
    UniQuery14.params().setValue("groupdata", nullptr);
    UniQuery14.open();
  } catch (const data::DataError& e) {
    // Sign-in re-points the connection through the settings file, so a
    // stored database that cannot be opened or read (a SQLite file opens
    // even when it holds no tables) must not keep the session from starting.
    UniQuery14.close();
    UniConnection1.disconnect();
    if (web::Session* session = web::Session::current()) {
      session->server().log().write(std::string("Session database connection failed: ") + e.what());
    }
  }
  UniMainModuleCreate(this);
}

void TUniMainModule::UniMainModuleCreate(web::SessionModule*) {
  // All set-up comes from the stored settings.
}

TUniMainModule* UniMainModule() {
  web::Session* session = web::Session::current();
  return session ? dynamic_cast<TUniMainModule*>(session->module()) : nullptr;
}
