// The SQLite provider under many sessions of one process: the log mode of a
// file database, writes of several connections at once, and the statements
// a connection keeps prepared between runs.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/errors.h"
#include "data/providers/sqlite/sqlite_provider.h"
#include "data/providers/sqlite/statement_cache.h"

namespace {

namespace fs = std::filesystem;
using data::Value;

class SqliteProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("quendar sqlite test " +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::unique_ptr<data::ProviderSession> openFile(const std::string& name = "test.db") {
    return data::sqlite::open((folder_ / name).string(), true);
  }
  static std::string text(data::ProviderSession& session, const std::string& sql) {
    return session.query(sql, {}).rows.at(0).at(0).asText();
  }
  static int64_t count(data::ProviderSession& session, const std::string& sql) {
    return session.query(sql, {}).rows.at(0).at(0).asInteger();
  }

  fs::path folder_;
};

TEST_F(SqliteProviderTest, AFileDatabaseKeepsAWriteAheadLogAndAReaderDoesNotWaitForAWriter) {
  auto writer = openFile();
  EXPECT_EQ(text(*writer, "PRAGMA journal_mode"), "wal");
  writer->executeScript("CREATE TABLE t (a int); INSERT INTO t VALUES (1)");

  auto reader = openFile();
  EXPECT_EQ(text(*reader, "PRAGMA journal_mode"), "wal");
  // An unfinished write does not hold the reader up: it reads what was
  // committed before.
  writer->executeScript("BEGIN IMMEDIATE; INSERT INTO t VALUES (2)");
  const long waitsBefore = data::sqlite::busyWaits();
  EXPECT_EQ(count(*reader, "select count(*) from t"), 1);
  EXPECT_EQ(data::sqlite::busyWaits(), waitsBefore);
  writer->executeScript("COMMIT");
  EXPECT_EQ(count(*reader, "select count(*) from t"), 2);

  // A database of its own in memory has no file to keep a log beside.
  auto memory = data::sqlite::open(":memory:", true);
  EXPECT_EQ(text(*memory, "PRAGMA journal_mode"), "memory");
}

TEST_F(SqliteProviderTest, ConnectionsOfOneProcessWritingAtOnceTakeTurnsWithoutWaitingOnTheLock) {
  constexpr int kConnections = 4;
  constexpr int kWritesEach = 90;
  openFile()->executeScript(
      "CREATE TABLE line (id integer primary key autoincrement, writer int, n int)");
  std::vector<std::unique_ptr<data::ProviderSession>> sessions;
  for (int i = 0; i < kConnections; ++i) sessions.push_back(openFile());

  const long waitsBefore = data::sqlite::busyWaits();
  std::atomic<int> ready{0};
  std::vector<std::string> failures(kConnections);
  std::vector<std::thread> writers;
  for (int i = 0; i < kConnections; ++i) {
    writers.emplace_back([&, i] {
      data::ProviderSession& session = *sessions[static_cast<size_t>(i)];
      ++ready;
      while (ready < kConnections) std::this_thread::yield();
      try {
        for (int n = 0; n < kWritesEach; ++n) {
          // Each kind of generated write: insert, update, delete.
          const Value id = session.insertReturningIdentity(
              "insert into line (writer, n) values (?, ?)", {Value(int64_t{i}), Value(int64_t{n})});
          session.execute("update line set n = n + 1000 where id = ?", {id});
          if (n % 3 == 0) session.execute("delete from line where id = ?", {id});
        }
      } catch (const std::exception& e) {
        failures[static_cast<size_t>(i)] = e.what();
      }
    });
  }
  for (auto& t : writers) t.join();

  for (const std::string& failure : failures) EXPECT_EQ(failure, "");
  // No write met another's lock: none slept in the busy handler.
  EXPECT_EQ(data::sqlite::busyWaits(), waitsBefore);
  auto check = openFile();
  EXPECT_EQ(count(*check, "select count(*) from line"), kConnections * (kWritesEach - 30));
  EXPECT_EQ(count(*check, "select count(*) from line where n < 1000"), 0);
}

TEST_F(SqliteProviderTest, AFailedWriteLeavesNoTransactionOpen) {
  auto mine = openFile();
  mine->executeScript("CREATE TABLE t (a int not null)");
  EXPECT_THROW(mine->execute("insert into t (a) values (?)", {Value()}), data::DatabaseError);
  // Had the failed write kept its transaction, the other connection's write
  // would wait for it in vain.
  auto other = openFile();
  const long waitsBefore = data::sqlite::busyWaits();
  EXPECT_EQ(other->execute("insert into t (a) values (?)", {Value(int64_t{1})}), 1);
  EXPECT_EQ(data::sqlite::busyWaits(), waitsBefore);
  EXPECT_EQ(mine->execute("insert into t (a) values (?)", {Value(int64_t{2})}), 1);
  EXPECT_EQ(count(*other, "select count(*) from t"), 2);
}

TEST_F(SqliteProviderTest, AKeptStatementReadsTheRowsOfItsNewParametersAndOfAChangedSchema) {
  auto session = openFile();
  auto other = openFile();
  session->executeScript(
      "CREATE TABLE person (code text, name text);"
      "INSERT INTO person VALUES ('1', 'Anna'), ('2', 'Boon'), ('3', 'Chai')");
  const std::string byCode = "select * from person where code >= ? order by code";

  struct Case {
    const char* code;
    std::vector<std::string> names;
  } cases[] = {
      {"2", {"Boon", "Chai"}}, {"1", {"Anna", "Boon", "Chai"}}, {"4", {}}, {"3", {"Chai"}}};
  for (const Case& c : cases) {
    const data::ResultSet result = session->query(byCode, {Value(std::string(c.code))});
    std::vector<std::string> names;
    for (const auto& row : result.rows) names.push_back(row.at(1).asText());
    EXPECT_EQ(names, c.names) << "from code " << c.code;
  }

  // Another connection changes the table the kept statement reads: the
  // statement describes and reads the new columns, also with no row to read.
  other->executeScript("ALTER TABLE person ADD COLUMN salary money");
  other->execute("update person set salary = ? where code = ?",
                 {Value(int64_t{25000}), Value(std::string("3"))});
  data::ResultSet result = session->query(byCode, {Value(std::string("3"))});
  ASSERT_EQ(result.columns.size(), 3u);
  EXPECT_EQ(result.columns[2].name, "salary");
  EXPECT_EQ(result.columns[2].type, data::FieldType::Currency);
  ASSERT_EQ(result.rows.size(), 1u);
  EXPECT_EQ(result.rows[0][2].asText(), "25000");

  other->executeScript(
      "DROP TABLE person; CREATE TABLE person (code text, nickname text);"
      "INSERT INTO person VALUES ('5', 'Dao')");
  result = session->query(byCode, {Value(std::string("6"))});
  ASSERT_EQ(result.columns.size(), 2u);
  EXPECT_EQ(result.columns[1].name, "nickname");
  EXPECT_TRUE(result.rows.empty());
  result = session->query(byCode, {Value(std::string("1"))});
  ASSERT_EQ(result.rows.size(), 1u);
  EXPECT_EQ(result.rows[0][1].asText(), "Dao");

  // A statement for a table that no longer exists fails with SQLite's own
  // message and is not kept.
  other->executeScript("DROP TABLE person");
  try {
    session->query(byCode, {Value(std::string("1"))});
    FAIL() << "no error";
  } catch (const data::DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("no such table: person"), std::string::npos) << e.what();
  }
}

TEST(StatementCache, KeepsAtMostItsCapacityAndPreparesAgainWhatItLetGo) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  {
    data::sqlite::StatementCache cache(db, 2);
    sqlite3_stmt* one = cache.get("select 1");
    EXPECT_EQ(cache.get("select 1"), one);
    cache.get("select 2");
    cache.get("select 1");  // now the most recently used
    cache.get("select 3");  // lets "select 2" go
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.get("select 1"), one);
    sqlite3_stmt* two = cache.get("select 2");
    ASSERT_EQ(sqlite3_step(two), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(two, 0), 2);
    sqlite3_reset(two);
    EXPECT_EQ(cache.size(), 2u);

    EXPECT_THROW(cache.get("select from nowhere"), data::DatabaseError);
    EXPECT_THROW(cache.get("  -- only a comment"), data::DatabaseError);
    EXPECT_EQ(cache.size(), 2u);
  }
  // Every statement was finalized with the cache: the connection closes.
  EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

}  // namespace
