#include "test_context.h"

#include <chrono>
#include <cstdlib>
#include <random>

#include "data/errors.h"
#include "data/providers/odbc/sql_server_connection_string.h"

namespace testing_data {
namespace {

// SQLite through its own library; the database is a file in the test's folder.
class SqliteContext : public TestContext {
 public:
  std::string name() const override { return "Sqlite"; }
  std::string createDatabase(const std::filesystem::path& folder) const override {
    return (folder / "test.db").string();
  }
  void pointAt(data::Connection& connection, const std::string& database) const override {
    connection.setProviderName(data::Connection::kSqlite);
    connection.setDatabase(database);
  }
  std::string identityKey() const override { return "integer primary key autoincrement"; }
  std::string concat(const std::string& a, const std::string& b) const override {
    return a + " || " + b;
  }
  std::string beginWrite() const override { return "BEGIN IMMEDIATE"; }
  std::string missingTableMessage(const std::string& table) const override {
    return "no such table: " + table;
  }
  std::string notNullMessage(const std::string& /*column*/) const override { return "NOT NULL"; }
  // SQLite declares no type for a computed column.
  int computedTextSize(int /*sourceSize*/) const override { return 0; }
};

// The same SQLite file through the ODBC driver manager and the SQLite ODBC
// driver: the ODBC provider's binding and reading with a database at hand.
class OdbcSqliteContext : public SqliteContext {
 public:
  std::string name() const override { return "OdbcSqlite"; }
  std::string unavailableReason() const override {
    static const std::string reason = [] {
      data::Connection probe;
      try {
        probe.connectOdbc("DRIVER=SQLite3;Database=:memory:", true);
      } catch (const data::DatabaseError& e) {
        return std::string("SQLite3 ODBC driver not available: ") + e.what();
      }
      return std::string();
    }();
    return reason;
  }
  void pointAt(data::Connection& connection, const std::string& database) const override {
    connection.setOdbcConnectionString(
        "DRIVER=SQLite3;Database=" + data::odbc::quoteConnectionValue(database), true);
  }
  // The driver gives a column without a declared type its default length.
  int computedTextSize(int /*sourceSize*/) const override { return 255; }
};

// A SQL Server named by the environment; each test gets a database of its
// own, with a Thai collation so that Thai literals in the suites' scripts
// keep their letters, as in an installation.
class SqlServerContext : public TestContext {
 public:
  std::string name() const override { return "SqlServer"; }
  std::string unavailableReason() const override {
    if (!server().empty()) return {};
    return std::string("no SQL Server named: set ") + kSqlServerVariable +
           " to an ODBC connection string (without DATABASE) of a login that may create "
           "databases to run the dataset suites on SQL Server";
  }
  std::string createDatabase(const std::filesystem::path& /*folder*/) const override {
    std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const std::string database = "quendar_test_" + std::to_string(random() % 1000000000000ULL);
    data::Connection admin;
    admin.connectOdbc(server(), false);
    admin.executeScript("CREATE DATABASE [" + database + "] COLLATE Thai_CI_AS");
    return database;
  }
  void pointAt(data::Connection& connection, const std::string& database) const override {
    connection.setOdbcConnectionString(server() + ";DATABASE=" + database, false);
  }
  void dropDatabase(const std::string& database) const override {
    data::Connection admin;
    admin.connectOdbc(server(), false);
    admin.executeScript("ALTER DATABASE [" + database +
                        "] SET SINGLE_USER WITH ROLLBACK IMMEDIATE; DROP DATABASE [" + database +
                        "]");
  }
  std::string identityKey() const override { return "int identity(1,1) primary key"; }
  std::string concat(const std::string& a, const std::string& b) const override {
    return a + " + " + b;
  }
  std::string beginWrite() const override { return "BEGIN TRANSACTION"; }
  std::string missingTableMessage(const std::string& table) const override {
    return "Invalid object name '" + table + "'";
  }
  std::string notNullMessage(const std::string& column) const override {
    return "Cannot insert the value NULL into column '" + column + "'";
  }
  // The server sizes a joined text by its operands; the empty literal counts
  // as one character.
  int computedTextSize(int sourceSize) const override { return sourceSize + 1; }

 private:
  // The connection string as named, without a closing ';'.
  static std::string server() {
    const char* value = std::getenv(kSqlServerVariable);
    std::string text = value ? value : "";
    while (!text.empty() && (text.back() == ';' || text.back() == ' ')) text.pop_back();
    return text;
  }
};

}  // namespace

std::vector<const TestContext*> allProviders() {
  static const SqliteContext sqlite;
  static const OdbcSqliteContext odbcSqlite;
  static const SqlServerContext sqlServer;
  return {&sqlite, &odbcSqlite, &sqlServer};
}

std::string providerName(const ::testing::TestParamInfo<const TestContext*>& info) {
  return info.param->name();
}

void PrintTo(const TestContext* context, std::ostream* out) {
  *out << context->name();
}

}  // namespace testing_data
