// The SQLite schema behaves like SQL Server where the program relies on it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/errors.h"
#include "tests/db/schema_database.h"
#include "tests/db/statements.h"

namespace {

using data::Value;
using db_test::SchemaDatabase;
using ::testing::HasSubstr;
namespace st = db_test::statements;

// A string of n Thai characters (each one code point, like an nvarchar unit).
std::string thai(int n) {
  // Builds n code points alternating a base letter with a combining mark, each three bytes in
  // UTF-8, so a width counted in bytes or in visible glyphs would differ: thai(6) is 6 code points
  // but 18 bytes and only 3 glyphs.
  std::string text;
  for (int i = 0; i < n; ++i) text += (i % 2 == 0) ? "ก" : "่";
  return text;
}

// Only the core of the refusal message; the tests match it with HasSubstr, so any words the error
// carries before or after it do not matter.
std::string refusal(const std::string& table, const std::string& column) {
  return "String or binary data would be truncated in table '" + table + "', column '" + column +
         "'";
}

TEST(SqliteSchema, TextLongerThanItsColumnIsRefusedNamingTableAndColumn) {
  struct Case {
    std::string table;
    std::string column;
    int width;
    // Appended right after the tested column, hence the leading comma; their values sit in
    // otherValues in the same order.
    std::string otherColumns;  // to satisfy not-null columns
    std::vector<Value> otherValues;
  };
  const std::vector<Case> cases = {
      {"employees", "code", 6, "", {}},
      {"employees", "name", 50, ", code", {"X1"}},
      {"employees", "sent", 1, ", code", {"X2"}},
      {"payment", "montid", 6, "", {}},
      {"payment", "lcode", 3, "", {}},
      {"payment", "lname", 15, "", {}},
      {"datalist", "lcode", 3, ", cstat", {true}},
      {"datalist", "lname", 250, ", lcode, cstat", {"1", true}},
      {"musr", "groupdata", 5, "", {}},
      {"mdep", "DEPNAME", 50, ", DEPCODE", {"D1"}},
      {"SRtype", "tname", 50, ", tcode", {"T1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table + "." + c.column);
    // A fresh database for each case, so every table starts empty and keys used by one case cannot
    // clash with another.
    SchemaDatabase db(false);
    auto insert = [&](const std::string& value) {
      // The tested value goes first, matching the tested column's place at the head of the column
      // list.
      std::vector<Value> params{value};
      params.insert(params.end(), c.otherValues.begin(), c.otherValues.end());
      std::string marks = "?";
      // One placeholder for the tested value plus one per other value; the datalist lname case
      // gets "?, ?, ?" for lname, lcode, cstat.
      for (size_t i = 0; i < c.otherValues.size(); ++i) marks += ", ?";
      return db.execute(
          "INSERT INTO " + c.table + " (" + c.column + c.otherColumns + ") VALUES (" + marks + ")",
          params);
    };
    EXPECT_EQ(insert(thai(c.width)), 1) << "a value of exactly the width fits";
    // Clears the accepted row so the longer insert, which reuses the same other values such as
    // code X1, is refused only for its width and not as a duplicate key.
    db.execute("DELETE FROM " + c.table);
    try {
      insert(thai(c.width + 1));
      ADD_FAILURE() << "a longer value was stored";
    } catch (const data::DatabaseError& error) {
      EXPECT_THAT(error.what(), HasSubstr(refusal(c.table, c.column)));
    }
    // The refused insert left no row behind.
    EXPECT_TRUE(db.select("SELECT * FROM " + c.table).rows.empty());
  }
}

TEST(SqliteSchema, UpdatesAreHeldToTheWidthsToo) {
  SchemaDatabase db(true);
  try {
    // Demo row 650001 already holds a bank number; the longer one must be refused by an UPDATE
    // just as an INSERT would be.
    db.execute("UPDATE employees SET banknumber = ? WHERE code = ?",
               {"981-2-34501-1-0000", "650001"});
    ADD_FAILURE() << "a longer bank number was stored";
  } catch (const data::DatabaseError& error) {
    EXPECT_THAT(error.what(), HasSubstr(refusal("employees", "banknumber")));
  }
  // The failed update leaves the old value in place rather than a cut-down copy of the new one.
  auto rows = db.select("SELECT banknumber FROM employees WHERE code = ?", {"650001"}).rows;
  EXPECT_EQ(rows.at(0).at(0).asText(), "981-2-34501-1");
}

TEST(SqliteSchema, NotNullColumnsAndKeysRefuseMissingValues) {
  SchemaDatabase db(false);
  // Each of these three inserts leaves out a column that must be given: cstat of datalist, code of
  // employees, DEPCODE of mdep.
  EXPECT_THROW(db.execute("INSERT INTO datalist (lcode, lname) VALUES ('101', 'x')"),
               data::DatabaseError);
  EXPECT_THROW(db.execute("INSERT INTO employees (name) VALUES ('x')"), data::DatabaseError);
  EXPECT_THROW(db.execute("INSERT INTO mdep (DEPNAME) VALUES ('x')"), data::DatabaseError);
  db.execute("INSERT INTO employees (code) VALUES ('A1')");
  // The second A1 breaks the key on employees.code.
  EXPECT_THROW(db.execute("INSERT INTO employees (code) VALUES ('A1')"), data::DatabaseError);
  // Trailing blanks do not make another key, as in SQL Server.
  EXPECT_THROW(db.execute("INSERT INTO employees (code) VALUES ('A1  ')"), data::DatabaseError);
}

TEST(SqliteSchema, PaymentIdsAreGenerated64BitAndNeverReused) {
  SchemaDatabase db(false);
  auto insertLine = [&db] {
    // insertReturningIdentity runs the insert and gives back the id the database generated for the
    // new row.
    return db.connection.session().insertReturningIdentity(
        "INSERT INTO payment (montid, code, lcode, money) VALUES (?, ?, ?, ?)",
        {"202207", "650001", "101", data::Currency::fromInteger(100)});
  };
  int64_t first = insertLine().asInteger();
  int64_t second = insertLine().asInteger();
  EXPECT_GT(second, first);

  // 5,000,000,000 is above 2^32, so the next generated id comes out as 5,000,000,001 only if ids
  // are kept as 64-bit values counting on from the highest used.
  db.execute("INSERT INTO payment (id, montid) VALUES (?, '202207')", {int64_t{5'000'000'000}});
  EXPECT_EQ(insertLine().asInteger(), 5'000'000'001);
  // After the highest id is deleted, the next one still moves on to 5,000,000,002; the message is
  // what is shown if the freed id is handed out again.
  db.execute("DELETE FROM payment WHERE id = ?", {int64_t{5'000'000'001}});
  EXPECT_EQ(insertLine().asInteger(), 5'000'000'002) << "a deleted id comes back";

  // Ordered descending so the open query stands on the highest id.
  auto query = db.open({"select * from payment order by id desc"});
  EXPECT_EQ(query->fieldByName("id").type(), data::FieldType::Integer);
  EXPECT_EQ(query->fieldByName("id").asInteger(), 5'000'000'002);
  // The generated key column still refuses NULL.
  EXPECT_THROW(db.execute("UPDATE payment SET id = NULL WHERE id = ?", {int64_t{first}}),
               data::DatabaseError);
}

TEST(SqliteSchema, MoneyKeepsFourDecimalsAndRefusesText) {
  SchemaDatabase db(false);
  // Both values have five decimals and are rounded to four: 1234.56789 becomes 1234.5679 and
  // 28550.12345 becomes 28550.1235.
  db.execute("INSERT INTO payment (montid, money) VALUES ('202207', ?)", {1234.56789});
  db.execute("INSERT INTO employees (code, salary) VALUES ('A1', ?)", {28550.12345});
  auto payment = db.open({"select money from payment"});
  EXPECT_EQ(payment->fieldByName("money").type(), data::FieldType::Currency);
  EXPECT_EQ(payment->fieldByName("money").asCurrency(), data::Currency::parse("1234.5679"));
  auto employee = db.open({"select salary from employees"});
  EXPECT_EQ(employee->fieldByName("salary").asCurrency(), data::Currency::parse("28550.1235"));
  // Stored rounded, not only read rounded: the database itself compares equal.
  EXPECT_EQ(db.select("SELECT count(*) FROM payment WHERE money = 1234.5679").rows.at(0).at(0),
            Value(int64_t{1}));
  EXPECT_EQ(db.select("SELECT count(*) FROM employees WHERE salary = 28550.1235").rows.at(0).at(0),
            Value(int64_t{1}));

  // 0.00005 is half a unit of the fourth decimal and is stored as 0.0001, not as zero.
  db.execute("UPDATE payment SET money = ?", {0.00005});
  EXPECT_EQ(db.open({"select money from payment"})->fieldByName("money").asCurrency(),
            data::Currency::parse("0.0001"));
  try {
    // Text that is no number is refused, and the message names the column.
    db.execute("UPDATE payment SET money = ?", {"abc"});
    ADD_FAILURE() << "text was stored as money";
  } catch (const data::DatabaseError& error) {
    EXPECT_THAT(error.what(), HasSubstr("column 'money'"));
  }
}

TEST(SqliteSchema, DeclaredTypesTellTheDataLayerEachColumnsKind) {
  SchemaDatabase db(false);
  struct Case {
    std::string statement;
    std::string field;
    data::FieldType type;
    // Zero means the size is not checked for that case, as the test below shows.
    int size;
  };
  const std::vector<Case> cases = {
      {"select * from payment", "montid", data::FieldType::Text, 6},
      {"select * from payment", "money", data::FieldType::Currency, 0},
      {"select * from payment", "inserted", data::FieldType::Date, 0},
      {"select * from datalist", "cstat", data::FieldType::Boolean, 0},
      {"select * from datalist", "lcase", data::FieldType::Integer, 0},
      {"select * from datalist", "lname", data::FieldType::Text, 250},
      {"select * from employees", "LastConnect", data::FieldType::DateTime, 0},
      {"select * from employees", "sent", data::FieldType::Text, 1},
      {"select * from SRtype", "tname", data::FieldType::Text, 50},
  };
  for (const Case& c : cases) {
    auto query = db.open({c.statement});
    auto field = query->fieldByName(c.field);
    EXPECT_EQ(field.type(), c.type) << c.field;
    if (c.size > 0) {
      EXPECT_EQ(field.size(), c.size) << c.field;
    }
  }
}

// Each test gets a database with the demo accounts; signIn runs the sign-in statement and returns
// the usercode of every matching row, an empty list when none matches.
class SignInOnSchema : public ::testing::Test {
 protected:
  SchemaDatabase db_{true};

  std::vector<std::string> signIn(const std::string& login, const std::string& password) {
    auto query = db_.open(st::kSignIn, {{"usrlog", login}, {"usrpass", password}});
    return db_test::columnText(*query, "usercode");
  }
};

TEST_F(SignInOnSchema, MatchesLoginAndPasswordIgnoringTrailingBlanksOnly) {
  // An account whose code, login and password all carry trailing blanks.
  db_.execute(
      "INSERT INTO musr (USRCODE, USRNAME, USRLOG, USRPASS, USRSTS, groupdata) VALUES "
      "('U009   ', 'ทดสอบ', 'tester  ', 'pw  ', 'A', '02')");
  struct Case {
    std::string login;
    std::string password;
    std::vector<std::string> codes;
  };
  // A trailing blank in the typed password still matches and a leading one does not; the retired
  // account matches because the statement never looks at USRSTS.
  const std::vector<Case> cases = {
      {"payroll1", "1234", {"U001"}},
      {"payroll1", "1234   ", {"U001"}},
      {"payroll1", "4321", {}},
      {"payroll1", " 1234", {}},
      {"", "", {}},
      {"retired", "0000", {"U003"}},  // an inactive account still matches
      {"tester", "pw", {"U009"}},     // code read without its trailing blanks
      {"tester  ", "pw ", {"U009"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(signIn(c.login, c.password), c.codes)
        << "login \"" << c.login << "\" password \"" << c.password << "\"";
  }
  // payroll2 matches one row and the open query stands on it, so its columns are read under the
  // statement's aliases.
  auto query = db_.open(st::kSignIn, {{"usrlog", "payroll2"}, {"usrpass", "5678"}});
  EXPECT_EQ(query->value("username").asText(), "นายกิตติพันธ์ ศรีเมือง");
  EXPECT_EQ(query->value("userlogin").asText(), "payroll2");
  EXPECT_EQ(query->value("userpassword").asText(), "5678");
  EXPECT_EQ(query->value("userstatus").asText(), "A");
  EXPECT_EQ(query->value("groupdata").asText(), "02");
}

TEST_F(SignInOnSchema, StampWritesTheLastConnectionOfThatAccountOnly) {
  // Runs the update without a result set; execSql returns the count of rows changed, 1 for U001.
  data::Query stamp(db_.connection);
  stamp.setSql(st::kStamp);
  const auto when = data::DateTime{2022, 7, 25, 8, 30, 15, 0};
  stamp.paramByName("LastConnect").value = when;
  stamp.paramByName("LastIp").value = "192.168.1.25";
  stamp.paramByName("Usrcode").value = "U001";
  EXPECT_EQ(stamp.execSql(), 1);

  // Ordered by code, so the first row is U001 and the next one, never stamped, keeps a null
  // LastConnect.
  auto rows = db_.open({"select USRCODE, LastConnect, LastIp from musr order by USRCODE"});
  EXPECT_EQ(rows->fieldByName("LastConnect").asDateTime(), when);
  EXPECT_EQ(rows->fieldByName("LastIp").asText(), "192.168.1.25");
  rows->next();
  EXPECT_TRUE(rows->fieldByName("LastConnect").isNull());
}

}  // namespace
