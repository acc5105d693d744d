/*
 * Tests applyConnectionSettings, which copies server, database, user, password, port and provider
 * from ConnectionSettings into a data::Connection without connecting. For SQLite, a relative
 * database path is placed under the given files folder and an absolute path is kept. The provider
 * name is normalised, so "sqlite" becomes "SQLite". Other tests read the demo settings file and
 * sign in to a freshly built demo database, and check that a missing SQLite file makes connect
 * fail without creating it.
 */
#include "db/apply_connection_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "data/connection.h"
#include "data/errors.h"
#include "data/query.h"
#include "db/demo_database.h"
#include "tests/db/statements.h"
#include "tests/db/temp_folder.h"

namespace {

using db::ConnectionSettings;
using db_test::TempFolder;

TEST(ApplyConnectionSettings, SetsEveryValueAndPlacesSqliteFilesUnderTheFilesFolder) {
  struct Case {
    ConnectionSettings settings;
    std::string expectedDatabase;
    std::string expectedProvider;
  };
  // An absolute SQLite path must come through unchanged rather than being joined to the files
  // folder.
  const auto absolute = (std::filesystem::temp_directory_path() / "payroll.db").string();
  const std::vector<Case> cases = {
      {{"db01\\SQL2019", "QuendarDB", "sa", "secret", 1500, "SQL Server"},
       "QuendarDB",
       "SQL Server"},
      {{"localhost", "db/QuendarDB.db", "sa", "", 1433, "SQLite"},
       (std::filesystem::path("app/files") / "db/QuendarDB.db").string(),
       "SQLite"},
      {{"", absolute, "", "", 0, "sqlite"}, absolute, "SQLite"},
  };
  for (const Case& c : cases) {
    data::Connection connection;
    db::applyConnectionSettings(c.settings, "app/files", connection);
    EXPECT_EQ(connection.server(), c.settings.server);
    EXPECT_EQ(connection.database(), c.expectedDatabase);
    EXPECT_EQ(connection.userName(), c.settings.userName);
    EXPECT_EQ(connection.password(), c.settings.password);
    EXPECT_EQ(connection.port(), c.settings.port);
    EXPECT_EQ(connection.providerName(), c.expectedProvider);
    // Applying settings never opens the connection; that is left to connect().
    EXPECT_FALSE(connection.connected());
  }
}

TEST(ApplyConnectionSettings, DemoSettingsReachTheDemoDatabase) {
  TempFolder files;
  std::filesystem::create_directories(files / "etc");
  const char* source = std::getenv("QUENDAR_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "QUENDAR_SOURCE_DIR is set by CTest";
  // The demo settings file is copied into a temporary files folder, so the relative database path
  // it names resolves beside the database created below.
  std::filesystem::copy_file(std::filesystem::path(source) / "db" / "demo" / "etc" / "zarer.ini",
                             files / "etc" / "zarer.ini");
  ASSERT_TRUE(db::createDemoDatabase(files / "db" / "QuendarDB.db"));

  db::ConnectionSettingsFile file(db::ConnectionSettingsFile::locationIn(files.path()));
  data::Connection connection;
  // The demo file has its own password, so the fallback passed to read is not used.
  db::applyConnectionSettings(file.read("unused"), files.path(), connection);
  data::Query signIn(connection);
  signIn.setSql(db_test::statements::kSignIn);
  signIn.paramByName("usrlog").value = "payroll1";
  signIn.paramByName("usrpass").value = "1234";
  signIn.open();
  ASSERT_EQ(signIn.recordCount(), 1);
  // One matching row for the demo account shows that the settings led to the database built above.
  EXPECT_EQ(signIn.value("groupdata").asText(), "01");
}

}  // namespace

namespace {

TEST(ApplyConnectionSettings, AMissingSqliteFileIsRefusedAndNeverCreated) {
  TempFolder files;
  data::Connection connection;
  db::applyConnectionSettings({"", "db/typo.db", "", "", 0, "SQLite"}, files.path(), connection);
  // connect must throw rather than let SQLite create an empty database at the mistyped path, and
  // the checks after it confirm no file appeared.
  EXPECT_THROW(connection.connect(), data::DatabaseError);
  EXPECT_FALSE(connection.connected());
  EXPECT_FALSE(std::filesystem::exists(files / "db" / "typo.db"));
}

}  // namespace
