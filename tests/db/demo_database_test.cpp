/*
 * Tests building the SQLite demo database. The schema and demo-data scripts compiled into the
 * program must equal the SQL files in the source tree byte for byte. createDemoDatabase builds a
 * file holding the demo accounts and payment lines, or returns false and leaves an existing file
 * untouched. createSqliteDatabase runs a build callback, and if that callback throws it leaves no
 * file behind, so a later call can build again from scratch. Two helpers list a folder's entry
 * names and run a single-value count query on a database file.
 */
#include "db/demo_database.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "data/connection.h"
#include "data/query.h"
#include "db/scripts.h"
#include "tests/db/temp_folder.h"

namespace {

using db_test::readBytes;
using db_test::TempFolder;
using ::testing::ElementsAre;

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

int64_t countRows(const std::filesystem::path& file, const std::string& sql) {
  data::Connection connection;
  connection.setProviderName(data::Connection::kSqlite);
  connection.setDatabase(file.string());
  // The query's first row and first column hold the count; at() throws if the query returned no
  // rows.
  return connection.session().query(sql, {}).rows.at(0).at(0).asInteger();
}

TEST(DemoDatabase, CompiledInScriptsAreTheSqlFilesByteForByte) {
  const char* source = std::getenv("QUENDAR_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "QUENDAR_SOURCE_DIR is set by CTest";
  const std::filesystem::path db = std::filesystem::path(source) / "db";
  // Thai text, quotes and line breaks come through unchanged.
  EXPECT_EQ(db::sqliteSchemaScript(), readBytes(db / "schema" / "sqlite.sql"));
  EXPECT_EQ(db::demoDataScript(), readBytes(db / "demo" / "demo.sql"));
}

TEST(DemoDatabase, IsCreatedWhenMissingWithTheDemoAccountsAndLines) {
  TempFolder folder;
  const auto path = folder / "files" / "db" / "QuendarDB.db";
  ASSERT_TRUE(db::createDemoDatabase(path));
  // ElementsAre requires exactly this one name, so the build leaves no other file in the folder.
  EXPECT_THAT(namesIn(path.parent_path()), ElementsAre("QuendarDB.db"));
  EXPECT_EQ(countRows(path, "SELECT count(*) FROM musr"), 3);
  EXPECT_EQ(countRows(path, "SELECT count(DISTINCT groupdata) FROM employees"), 2);
  // The demo data must span at least three distinct montid values, and in 202207 at least one code
  // must have more than ten payment lines.
  EXPECT_GE(countRows(path, "SELECT count(DISTINCT montid) FROM payment"), 3);
  EXPECT_GT(countRows(path,
                      "SELECT max(n) FROM (SELECT count(*) AS n FROM payment "
                      "WHERE montid = '202207' GROUP BY code)"),
            10);
}

TEST(DemoDatabase, AnExistingFileIsNeverReplaced) {
  TempFolder folder;
  const auto path = folder / "QuendarDB.db";
  ASSERT_TRUE(db::createDemoDatabase(path));
  {
    data::Connection connection;
    connection.setProviderName(data::Connection::kSqlite);
    connection.setDatabase(path.string());
    // The braces close this connection before the file's bytes are read below.
    connection.session().execute("DELETE FROM payment", {});
  }
  const std::string before = readBytes(path);
  // A second call finds the file and returns false. The bytes stay identical, and the rows deleted
  // above stay deleted.
  EXPECT_FALSE(db::createDemoDatabase(path));
  EXPECT_EQ(readBytes(path), before);
  EXPECT_EQ(countRows(path, "SELECT count(*) FROM payment"), 0);
}

TEST(DemoDatabase, AFailedBuildLeavesNoFileBehind) {
  TempFolder folder;
  const auto path = folder / "QuendarDB.db";
  // The callback builds the schema and then throws. The exception must reach the caller, and the
  // folder must end up empty.
  EXPECT_THROW(db::createSqliteDatabase(path,
                                        [](data::Connection& connection) {
                                          db::createSqliteSchema(connection);
                                          throw std::runtime_error("stopped half way");
                                        }),
               std::runtime_error);
  EXPECT_TRUE(namesIn(folder.path()).empty());
  // The next run builds it whole.
  EXPECT_TRUE(db::createDemoDatabase(path));
  // The rebuilt file has all its datalist rows, which shows the failed attempt left nothing that
  // blocks a full build.
  EXPECT_EQ(countRows(path, "SELECT count(*) FROM datalist"), 20);
}

}  // namespace
