// The ODBC provider keeps the statements of a connection prepared between
// runs: checked through the driver manager with the SQLite ODBC driver, on a
// file database of the test's own.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/errors.h"
#include "data/providers/odbc/diagnostics.h"
#include "data/providers/odbc/odbc_provider.h"
#include "data/providers/odbc/sql_server_connection_string.h"
#include "data/providers/odbc/statement_cache.h"

namespace {

namespace fs = std::filesystem;
using data::Value;
using data::odbc::statementsPrepared;

class OdbcStatementReuseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("quendar odbc test " +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(folder_);
    try {
      session_ = open();
    } catch (const data::DatabaseError& e) {
      GTEST_SKIP() << "SQLite3 ODBC driver not available: " << e.what();
    }
  }
  void TearDown() override {
    session_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  std::string connectionString() const {
    return "DRIVER=SQLite3;Database=" +
           data::odbc::quoteConnectionValue((folder_ / "test.db").string());
  }
  std::unique_ptr<data::ProviderSession> open() const {
    return data::odbc::open(connectionString(), data::odbc::IdentityDialect::Sqlite);
  }
  std::vector<std::string> names(const std::string& sql, const std::vector<Value>& params) {
    std::vector<std::string> result;
    for (const auto& row : session_->query(sql, params).rows) result.push_back(row.at(0).asText());
    return result;
  }

  fs::path folder_;
  std::unique_ptr<data::ProviderSession> session_;
};

TEST_F(OdbcStatementReuseTest, AStatementRunManyTimesReadsTheRowsOfEachNewParameterSet) {
  session_->executeScript(
      "CREATE TABLE person (code text, name text, grade int);"
      "INSERT INTO person VALUES ('1', 'Anna', 3), ('2', 'Boon', null), ('3', 'Chai', 5)");
  const std::string byCodeAndGrade =
      "select name from person where code >= ? and (? is null or grade >= ?) order by code";

  const long preparedBefore = statementsPrepared();
  struct Case {
    Value code;
    Value grade;
    std::vector<std::string> names;
  } cases[] = {
      {Value(std::string("2")), Value(), {"Boon", "Chai"}},
      {Value(std::string("1")), Value(int64_t{4}), {"Chai"}},
      {Value(std::string("1")), Value(), {"Anna", "Boon", "Chai"}},
      {Value(std::string("4")), Value(), {}},
      // A text where a number was bound before, and the other way round.
      {Value(std::string("1")), Value(std::string("3")), {"Anna", "Chai"}},
      {Value(int64_t{3}), Value(int64_t{0}), {"Chai"}},
      {Value(std::string("1")), Value(int64_t{6}), {}},
  };
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      EXPECT_EQ(names(byCodeAndGrade, {c.code, c.grade, c.grade}), c.names)
          << "from code " << c.code.asText() << ", grade " << c.grade.asText();
    }
  }
  // Writes of one text with other values each time, read back by another.
  const std::string rename = "update person set name = ? where code = ?";
  for (const char* code : {"1", "2", "3"})
    EXPECT_EQ(
        session_->execute(rename, {Value("new " + std::string(code)), Value(std::string(code))}),
        1);
  EXPECT_EQ(session_->execute(rename, {Value(std::string("x")), Value(std::string("9"))}), 0);
  EXPECT_EQ(names(byCodeAndGrade, {Value(std::string("1")), Value(), Value()}),
            (std::vector<std::string>{"new 1", "new 2", "new 3"}));
  for (int64_t n = 10; n < 15; ++n) {
    const Value id = session_->insertReturningIdentity(
        "insert into person (code, name, grade) values (?, ?, ?)",
        {Value(std::to_string(n)), Value("added " + std::to_string(n)), Value(n)});
    EXPECT_EQ(session_->query("select grade from person where rowid = ?", {id})
                  .rows.at(0)
                  .at(0)
                  .asInteger(),
              n);
  }
  // A text far longer than those the update ran with before arrives whole.
  const std::string longName(9000, 'x');
  EXPECT_EQ(session_->execute(rename, {Value(longName), Value(std::string("2"))}), 1);
  EXPECT_EQ(session_->query("select name from person where code = ?", {Value(std::string("2"))})
                .rows.at(0)
                .at(0)
                .asText(),
            longName);
  // Each text was prepared once for each way its parameters were declared:
  // the first query for a text and two nulls, integers, texts, or only
  // integers; the update for short texts and for a long one; the insert, the
  // identity read-back, the read by rowid and the read by code.
  EXPECT_EQ(statementsPrepared() - preparedBefore, 10);
}

TEST_F(OdbcStatementReuseTest, AStatementWhoseRunFailedIsPreparedAnewAndTheOthersStayKept) {
  session_->executeScript("CREATE TABLE t (a int not null check (a > 0))");
  const std::string insert = "insert into t (a) values (?)";
  const std::string total = "select count(*), sum(a) from t";
  EXPECT_EQ(session_->execute(insert, {Value(int64_t{1})}), 1);
  session_->query(total, {});

  long preparedBefore = statementsPrepared();
  // Refused by the database with a parameter declared as on the runs before.
  EXPECT_THROW(session_->execute(insert, {Value(int64_t{-1})}), data::DatabaseError);
  EXPECT_EQ(statementsPrepared(), preparedBefore) << "the failed run prepared nothing new";
  // The failed statement was let go: its text is prepared again, and runs.
  EXPECT_EQ(session_->execute(insert, {Value(int64_t{2})}), 1);
  EXPECT_EQ(statementsPrepared() - preparedBefore, 1);
  // Kept again from then on; the statement of the other text was kept all along.
  preparedBefore = statementsPrepared();
  EXPECT_EQ(session_->execute(insert, {Value(int64_t{3})}), 1);
  const data::ResultSet result = session_->query(total, {});
  EXPECT_EQ(statementsPrepared(), preparedBefore);
  EXPECT_EQ(result.rows.at(0).at(0).asInteger(), 3);
  EXPECT_EQ(result.rows.at(0).at(1).asInteger(), 6);

  // A text the database refuses is never kept: each try asks the driver again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      session_->query("select * from missing where a = ?", {Value(int64_t{1})});
      FAIL() << "no error";
    } catch (const data::DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find("no such table: missing"), std::string::npos)
          << e.what();
    }
  }
  session_->executeScript("CREATE TABLE missing (a int); INSERT INTO missing VALUES (1)");
  EXPECT_EQ(session_->query("select * from missing where a = ?", {Value(int64_t{1})}).rows.size(),
            1u);
}

TEST_F(OdbcStatementReuseTest, AConnectionKeepsABoundedNumberLettingTheLeastRecentlyUsedGo) {
  constexpr int kCapacity = static_cast<int>(data::odbc::StatementCache::kDefaultCapacity);
  auto text = [](int n) { return "select " + std::to_string(n) + " + ?"; };
  auto runs = [&](int n) {
    return session_->query(text(n), {Value(int64_t{1000})}).rows.at(0).at(0).asInteger();
  };
  const long preparedBefore = statementsPrepared();
  for (int n = 0; n <= kCapacity; ++n) EXPECT_EQ(runs(n), n + 1000);
  EXPECT_EQ(statementsPrepared() - preparedBefore, kCapacity + 1);

  // The newest are still kept; the first went when one more came.
  long before = statementsPrepared();
  for (int n = kCapacity; n > 1; --n) EXPECT_EQ(runs(n), n + 1000);
  EXPECT_EQ(statementsPrepared(), before);
  EXPECT_EQ(runs(0), 1000);
  EXPECT_EQ(statementsPrepared() - before, 1);
  // Taking its place let the least recently used go: "select 1", not "select 2".
  before = statementsPrepared();
  EXPECT_EQ(runs(2), 1002);
  EXPECT_EQ(statementsPrepared(), before);
  EXPECT_EQ(runs(1), 1001);
  EXPECT_EQ(statementsPrepared() - before, 1);
}

// The cache itself on a connection of the test's own.
class OdbcStatementCacheTest : public OdbcStatementReuseTest {
 protected:
  void SetUp() override {
    OdbcStatementReuseTest::SetUp();
    if (IsSkipped()) return;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    std::string in = connectionString();
    ASSERT_TRUE(SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(in.data()),
                                               static_cast<SQLSMALLINT>(in.size()), nullptr, 0,
                                               nullptr, SQL_DRIVER_NOPROMPT)));
  }
  void TearDown() override {
    if (dbc_) {
      SQLDisconnect(dbc_);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }
    if (env_) SQLFreeHandle(SQL_HANDLE_ENV, env_);
    OdbcStatementReuseTest::TearDown();
  }
  // Runs a kept statement of one integer column and gives its value.
  static int64_t valueOf(SQLHSTMT stmt) {
    SQLExecute(stmt);
    SQLBIGINT value = -1;
    SQLLEN indicator = 0;
    if (SQL_SUCCEEDED(SQLFetch(stmt)))
      SQLGetData(stmt, 1, SQL_C_SBIGINT, &value, sizeof value, &indicator);
    return value;
  }

  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
};

TEST_F(OdbcStatementCacheTest, KeepsAtMostItsCapacityAndPreparesAgainWhatItLetGoOrDropped) {
  data::odbc::StatementCache cache(dbc_, 2);
  SQLHSTMT one = cache.get("select 1");
  EXPECT_EQ(valueOf(one), 1);
  cache.release(one);
  EXPECT_EQ(cache.get("select 1"), one);
  // Released with its cursor closed: it runs again at once.
  EXPECT_EQ(valueOf(one), 1);
  cache.release(one);
  cache.release(cache.get("select 2"));
  cache.release(cache.get("select 1"));  // now the most recently used
  cache.release(cache.get("select 3"));  // lets "select 2" go
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.get("select 1"), one);
  cache.release(one);
  const long before = statementsPrepared();
  SQLHSTMT two = cache.get("select 2");
  EXPECT_EQ(statementsPrepared() - before, 1);
  EXPECT_EQ(valueOf(two), 2);
  cache.release(two);
  EXPECT_EQ(cache.size(), 2u);

  // A dropped statement is not kept; its text is prepared anew.
  cache.drop(cache.get("select 2"));
  EXPECT_EQ(cache.size(), 1u);
  SQLHSTMT again = cache.get("select 2");
  EXPECT_EQ(statementsPrepared() - before, 2);
  EXPECT_EQ(valueOf(again), 2);
  cache.release(again);

  EXPECT_THROW(cache.get("select from nowhere"), data::DatabaseError);
  EXPECT_EQ(cache.size(), 2u);
  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
}

TEST_F(OdbcStatementCacheTest, TheSameTextWithParametersDeclaredOtherwiseIsAnotherStatement) {
  data::odbc::StatementCache cache(dbc_);
  SQLHSTMT asInteger = cache.get("select ?", "i");
  cache.release(asInteger);
  SQLHSTMT asText = cache.get("select ?", "t");
  cache.release(asText);
  EXPECT_NE(asInteger, asText);
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.get("select ?", "i"), asInteger);
  cache.release(asInteger);
}

TEST_F(OdbcStatementCacheTest, WithNoCapacityEachRunPreparesItsOwnStatement) {
  data::odbc::StatementCache cache(dbc_, 0);
  const long before = statementsPrepared();
  for (int run = 1; run <= 3; ++run) {
    SQLHSTMT stmt = cache.get("select 7");
    EXPECT_EQ(valueOf(stmt), 7);
    cache.release(stmt);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(statementsPrepared() - before, run);
  }
}

TEST(OdbcDiagnostics, OnlyAConnectionExceptionSaysTheLinkIsGone) {
  struct Case {
    const char* state;
    bool lost;
  } cases[] = {
      {"08S01", true},  {"08003", true},  {"08007", true}, {"HY000", false},
      {"23000", false}, {"42S02", false}, {"", false},     {"08", false},
  };
  for (const Case& c : cases) EXPECT_EQ(data::odbc::connectionLost(c.state), c.lost) << c.state;
}

}  // namespace
