#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "data/connection.h"

namespace testing_data {

// The name of the environment variable that names a SQL Server for the
// dataset suites: an ODBC connection string of a login that may create
// databases, without a DATABASE attribute, e.g.
// "DRIVER=FreeTDS;SERVER=db-host;PORT=1433;UID=sa;PWD=...;TDS_Version=7.4;ClientCharset=UTF-8".
// Each test runs in a database of its own, created and dropped by the test.
inline constexpr const char* kSqlServerVariable = "QUENDAR_TEST_SQLSERVER";

// One database provider the dataset suites run against. Everything in which
// the databases differ as the suites see them is declared here, once per
// provider; the suites themselves are written for all of them.
class TestContext {
 public:
  virtual ~TestContext() = default;

  // Part of each test's name: "Sqlite", "OdbcSqlite", "SqlServer".
  virtual std::string name() const = 0;
  // Why the provider cannot run here; empty when it can.
  virtual std::string unavailableReason() const { return {}; }

  // Makes a fresh, empty database for one test, using the test's own
  // temporary folder where the database is a file; returns where it is.
  virtual std::string createDatabase(const std::filesystem::path& folder) const = 0;
  // Points a connection at that database: connect() opens it, and opens it
  // again after a disconnect.
  virtual void pointAt(data::Connection& connection, const std::string& database) const = 0;
  // Removes what createDatabase made outside the folder.
  virtual void dropDatabase(const std::string& /*database*/) const {}

  // --- dialect ---------------------------------------------------------
  // The declaration of an integer key column that the database numbers.
  virtual std::string identityKey() const = 0;
  // An expression that joins two texts.
  virtual std::string concat(const std::string& a, const std::string& b) const = 0;
  // Opens a transaction that takes the write lock at once.
  virtual std::string beginWrite() const = 0;

  // --- the database's own messages -------------------------------------
  // A part of the message for a table that does not exist.
  virtual std::string missingTableMessage(const std::string& table) const = 0;
  // A part of the message for a null written to a column that takes none.
  virtual std::string notNullMessage(const std::string& column) const = 0;

  // --- what the database reports of a result ---------------------------
  // The size reported for a text column of sourceSize characters joined
  // with an empty text by the statement (0: none known).
  virtual int computedTextSize(int sourceSize) const = 0;
};

// Every provider, in the order the suites run them; providers that cannot
// run here are kept, and their tests skip with the reason.
std::vector<const TestContext*> allProviders();

// Names a test instance after its provider.
std::string providerName(const ::testing::TestParamInfo<const TestContext*>& info);

// Prints a provider as its name, so that the test names CTest lists stay the
// same from one run to the next.
void PrintTo(const TestContext* context, std::ostream* out);

}  // namespace testing_data
