// Opening SQLite connections: which names a connection may turn into new
// databases. (Every provider's reconnection is in the dataset suites.)
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "data/connection.h"
#include "data/errors.h"

namespace {

namespace fs = std::filesystem;

class ConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("quendar connection test " +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::current_path(startFolder_, ignored);
    fs::remove_all(folder_, ignored);
  }

  // A connection to a SQLite database named `database`.
  static void pointAtSqlite(data::Connection& connection, const std::string& database,
                            bool createIfMissing) {
    connection.setProviderName(data::Connection::kSqlite);
    connection.setDatabase(database);
    connection.setCreateIfMissing(createIfMissing);
  }

  fs::path folder_;
  fs::path startFolder_ = fs::current_path();
};

TEST_F(ConnectionTest, AMissingSqliteFileIsCreatedOnlyWhereCreationIsWanted) {
  const fs::path file = folder_ / "new.db";
  data::Connection refusing;
  pointAtSqlite(refusing, file.string(), false);
  try {
    refusing.connect();
    FAIL() << "a missing file was opened";
  } catch (const data::DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("unable to open database file"), std::string::npos)
        << e.what();
  }
  EXPECT_FALSE(refusing.connected());
  EXPECT_FALSE(fs::exists(file));

  data::Connection creating;
  pointAtSqlite(creating, file.string(), true);
  creating.executeScript("CREATE TABLE t (a int); INSERT INTO t VALUES (7)");
  creating.disconnect();
  ASSERT_TRUE(fs::is_regular_file(file));

  // Once the file exists, the refusing connection opens it like any other.
  EXPECT_EQ(refusing.session().query("select a from t", {}).rows.at(0).at(0),
            data::Value(int64_t{7}));
}

TEST_F(ConnectionTest, NamesThatSqliteReadsAsNewDatabasesAreRefusedWhereCreationIsNot) {
  // Not files of that name: "" is a new temporary database, ":memory:" one in
  // memory; a folder is no database file.
  for (const std::string& name : {std::string(), std::string(":memory:"), folder_.string()}) {
    SCOPED_TRACE("name: " + name);
    data::Connection connection;
    pointAtSqlite(connection, name, false);
    EXPECT_THROW(connection.connect(), data::DatabaseError);
    EXPECT_FALSE(connection.connected());
  }
  EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(ConnectionTest, ANameThatLooksLikeAUriNamesJustTheFile) {
  // SQLite would read this name as the URI of an in-memory database.
  fs::current_path(folder_);
  const std::string name = "file:slips.db?mode=memory";
  {
    data::Connection connection;
    pointAtSqlite(connection, name, true);
    connection.executeScript("CREATE TABLE t (a int)");
  }
  EXPECT_TRUE(fs::is_regular_file(folder_ / name));
  data::Connection again;
  pointAtSqlite(again, name, false);
  EXPECT_NO_THROW(again.session().query("select * from t", {}));
}

}  // namespace
