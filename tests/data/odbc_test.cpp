// The ODBC provider through a real driver manager, with the SQLite ODBC
// driver standing in for SQL Server; the SQL Server connection string is
// checked as text and against a server that does not answer.
#include <gtest/gtest.h>

#include "data/errors.h"
#include "data/providers/odbc/sql_server_connection_string.h"
#include "sqlite_fixture.h"

namespace {

using data::Currency;
using data::FieldType;
using data::Value;

class OdbcTest : public testing_data::SqliteTest {
 protected:
  void SetUp() override {
    SqliteTest::SetUp();
    connection.disconnect();
    const std::string file = (folder() / "odbc.db").string();
    try {
      connection.connectOdbc("DRIVER=SQLite3;Database=" + data::odbc::quoteConnectionValue(file),
                             true);
    } catch (const data::DatabaseError& e) {
      GTEST_SKIP() << "SQLite3 ODBC driver not available: " << e.what();
    }
  }
};

TEST_F(OdbcTest, BindsAndConvertsThroughTheDriverManager) {
  connection.executeScript(
      "CREATE TABLE payment (id integer primary key autoincrement, code nvarchar(6), "
      "money money, cstat bit, inserted datetime)");
  auto lines = query({"select * from payment where code = :code order by id"});
  lines->setUpdateSpec({"payment", {"id"}, {"code", "money", "cstat", "inserted"}, true, false});
  lines->params().setValue("code", "ก00001");
  lines->open();
  EXPECT_TRUE(lines->isEmpty());
  lines->append();
  lines->setValue("code", "ก00001");
  lines->setValue("money", *Currency::parse("12345.6789"));
  lines->setValue("cstat", true);
  lines->setValue("inserted", data::DateTime{2022, 7, 1, 8, 30, 0, 0});
  lines->post();
  EXPECT_EQ(lines->value("id"), Value(int64_t{1}));

  lines->refresh();
  ASSERT_EQ(lines->recordCount(), 1);
  struct Case {
    const char* field;
    FieldType type;
    Value value;
  } cases[] = {
      {"code", FieldType::Text, Value("ก00001")},
      {"money", FieldType::Currency, Value(*Currency::parse("12345.6789"))},
      {"cstat", FieldType::Boolean, Value(true)},
      {"inserted", FieldType::DateTime, Value(data::DateTime{2022, 7, 1, 8, 30, 0, 0})},
      {"id", FieldType::Integer, Value(int64_t{1})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(lines->fieldByName(c.field).type(), c.type);
    EXPECT_EQ(lines->value(c.field), c.value);
  }

  lines->edit();
  lines->setValue("money", Value());
  lines->post();
  EXPECT_TRUE(scalar("select money from payment").isNull());
  lines->remove();
  EXPECT_EQ(scalar("select count(*) from payment").asInteger(), 0);
}

TEST_F(OdbcTest, DriverErrorsSurfaceWithTheDriversMessage) {
  auto q = query({"select * from no_such_table"});
  try {
    q->open();
    FAIL() << "no error";
  } catch (const data::DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_table"), std::string::npos) << e.what();
  }
}

TEST_F(OdbcTest, AScriptFailingAfterItsFirstStatementIsReportedAsAFailure) {
  // A script is one batch: an error in a later statement must not be swallowed.
  try {
    connection.executeScript(
        "CREATE TABLE items (lcode nvarchar(3)); INSERT INTO no_such_table VALUES (1)");
    FAIL() << "the failing second statement was reported as success";
  } catch (const data::DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_table"), std::string::npos) << e.what();
  }
}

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
