#include "session/main_module.h"

#include "db/apply_connection_settings.h"
#include "web/framework.h"

TUniMainModule::TUniMainModule(web::ServerModule& server, const SessionSettings& settings)
    : web::SessionModule(server),
      UniQuery11(UniConnection1),
      UniDataSource11(&UniQuery11),
      UniQuery12(UniConnection1),
      UniDataSource12(&UniQuery12),
      UniQuery13(UniConnection1),
      UniDataSource13(&UniQuery13),
      UniQuery14(UniConnection1),
      settings_(settings) {
  UniQuery11.setName("UniQuery11");
  UniQuery12.setName("UniQuery12");
  UniQuery13.setName("UniQuery13");
  UniQuery14.setName("UniQuery14");

  db::applyConnectionSettings(settings_.storedConnection, server.filesFolderPath(), UniConnection1);
  UniConnection1.setOdbcDriver(settings_.odbcDriver);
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

web::PageTexts TUniMainModule::pageTexts() {
  return {"E-service Quendar", "session Timeout. กรุณาเข้าใช้งานใหม่"};
}

void TUniMainModule::created() {
  // Nothing connects here: a session nobody signs in to holds its login form
  // and no database resources. The connection opens on first use: the
  // sign-in re-points it through the settings file and connects, and the
  // workspace opens the employee list with the signed-in user's group.
  UniQuery14.params().setValue("groupdata", nullptr);
  UniMainModuleCreate(this);
}

void TUniMainModule::UniMainModuleCreate(web::SessionModule*) {
  // All set-up comes from the stored settings.
}
