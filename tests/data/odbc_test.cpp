// The SQL Server connection string, checked as text and against a server
// that does not answer. The dataset suites run the ODBC provider itself
// through the driver manager with the SQLite ODBC driver (test_context.h).
#include <gtest/gtest.h>

#include <iostream>

#include "data/connection.h"
#include "data/errors.h"
#include "data/providers/odbc/sql_server_connection_string.h"

namespace {

TEST(SqlServerConnectionString, NamesDriverServerPortTdsVersionAndCharset) {
  data::odbc::SqlServerSettings s;
  s.server = "db-host";
  s.port = 1433;
  s.database = "QuendarDB";
  s.userName = "sa";
  s.password = "p;w}d=1";
  EXPECT_EQ(data::odbc::sqlServerConnectionString(s),
            R"(DRIVER=FreeTDS;SERVER=db-host;PORT=1433;DATABASE=QuendarDB;UID=sa;)"
            R"(PWD={p;w}}d=1};TDS_Version=7.4;ClientCharset=UTF-8)");
  // Microsoft's driver reads the port after a comma.
  s.driver = "ODBC Driver 18 for SQL Server";
  s.password = "plain";
  EXPECT_EQ(data::odbc::sqlServerConnectionString(s),
            R"(DRIVER=ODBC Driver 18 for SQL Server;SERVER=db-host,1433;)"
            R"(DATABASE=QuendarDB;UID=sa;PWD=plain;TDS_Version=7.4;ClientCharset=UTF-8)");
}

TEST(SqlServerConnectionString, ANamedInstanceIsReachedByNameNotByThePort) {
  data::odbc::SqlServerSettings s;
  s.server = R"(db-host\SQLEXPRESS)";
  s.port = 1433;  // what the settings give when no port is written
  s.database = "QuendarDB";
  s.userName = "sa";
  s.password = "pw";
  EXPECT_EQ(data::odbc::sqlServerConnectionString(s),
            R"(DRIVER=FreeTDS;SERVER=db-host\SQLEXPRESS;DATABASE=QuendarDB;UID=sa;)"
            R"(PWD=pw;TDS_Version=7.4;ClientCharset=UTF-8)");
  s.driver = "ODBC Driver 18 for SQL Server";
  EXPECT_EQ(data::odbc::sqlServerConnectionString(s),
            R"(DRIVER=ODBC Driver 18 for SQL Server;SERVER=db-host\SQLEXPRESS;DATABASE=QuendarDB;)"
            R"(UID=sa;PWD=pw;TDS_Version=7.4;ClientCharset=UTF-8)");
}

TEST(SqlServerConnectionString, QuotesValuesThatWouldEndOrOpenAnAttribute) {
  struct Case {
    const char* value;
    const char* quoted;
  } cases[] = {
      {"simple", "simple"}, {"a;b", "{a;b}"},     {"x}y", "{x}}y}"},
      {"{z", "{{z}"},       {" pad ", "{ pad }"}, {"รหัส", "รหัส"},
  };
  for (const auto& c : cases) EXPECT_EQ(data::odbc::quoteConnectionValue(c.value), c.quoted);
}

TEST(SqlServerConnection, UnreachableServerRaisesTheDriversMessageWithoutThePassword) {
  data::Connection connection;
  connection.setServer("127.0.0.1");
  connection.setPort(1);  // nothing listens there
  connection.setDatabase("QuendarDB");
  connection.setUserName("sa");
  connection.setPassword("secret-pass-123");
  connection.setLoginTimeoutSeconds(2);
  try {
    connection.connect();
    FAIL() << "connected to a closed port";
  } catch (const data::DatabaseError& e) {
    const std::string message = e.what();
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.find("secret-pass-123"), std::string::npos) << message;
    std::cout << "driver said: " << message << "\n";
  }
  EXPECT_FALSE(connection.connected());
}

}  // namespace
