// A row the database refuses for a rule of its table raises a constraint
// error that says which rule, where, and how the dataset's user knows the
// column: from SQLite's extended codes and from ODBC's SQLSTATE and SQL
// Server's native error numbers.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "data/connection.h"
#include "data/errors.h"
#include "data/providers/odbc/odbc_errors.h"
#include "data/query.h"

namespace {

using Kind = data::ConstraintError::Kind;

// The schema of the program's SQLite databases refuses too long text with a
// trigger that words it as SQL Server does.
constexpr const char* kItemsTable = R"(
  CREATE TABLE items (
    lcode  nvarchar(3)  NOT NULL PRIMARY KEY,
    lname  nvarchar(10),
    lcase  int,
    cstat  bit NOT NULL
  );
  CREATE TRIGGER items_widths BEFORE INSERT ON items
  BEGIN
    SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''items'', column ''lname''')
      WHERE length(NEW.lname) > 10;
    SELECT RAISE(ABORT, 'Cannot convert a char value to money in table ''items'', column ''lcase''')
      WHERE typeof(NEW.lcase) = 'text';
  END;
  INSERT INTO items VALUES ('101', 'เงินเดือน', 1, 1);
)";

// Connects to an in-memory SQLite database that is created on connect, then runs the schema
// script, which also stores row 101 so that a later insert of the same code collides.
TEST(ConstraintErrors, SqliteRefusalsNameTheRuleTheColumnItsLabelAndItsWidth) {
  data::Connection connection;
  connection.setProviderName(data::Connection::kSqlite);
  connection.setDatabase(":memory:");
  connection.setCreateIfMissing(true);
  connection.connect();
  connection.executeScript(kItemsTable);

  // One refused post: the values typed, then the expected rule, column, display label, declared
  // width, and the database's own message.
  struct Case {
    const char* what;
    const char* lcode;
    const char* lname;
    bool cstat;
    Kind kind;
    const char* column;
    const char* label;
    int width;
    const char* original;
  };
  // Code 101 is already stored, so the first case breaks the key. The second leaves cstat null.
  // The third fires the trigger's length check. The widths follow the declarations: 3 for
  // nvarchar(3), 10 for nvarchar(10), and 0 for the bit column.
  const Case cases[] = {
      {"a taken code", "101", "ซ้ำ", true, Kind::Unique, "lcode", "รหัสรายการ", 3,
       "UNIQUE constraint failed: items.lcode"},
      {"no status", "102", "ไม่มี", false, Kind::NotNull, "cstat", "สถานะ", 0,
       "NOT NULL constraint failed: items.cstat"},
      {"a long name", "103", "ชื่อยาวเกินสิบตัว", true, Kind::TooLong, "lname", "รายการ", 10,
       "String or binary data would be truncated in table 'items', column 'lname'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds and opens its own query, so each one starts in browse state with only the
    // stored row.
    data::Query items(connection);
    items.setName("Items");
    items.setSql({"select * from items"});
    items.setUpdateSpec({"items", {"lcode"}, {"lcode", "lname", "lcase", "cstat"}, false, false});
    // The label is set under "LCODE" but expected for lcode, so the label lookup must not depend
    // on case.
    items.setDisplayLabel("LCODE", "รหัสรายการ");
    items.setDisplayLabel("lname", "รายการ");
    items.setDisplayLabel("cstat", "สถานะ");
    items.open();
    items.append();
    items.setValue("lcode", c.lcode);
    items.setValue("lname", c.lname);
    // The "no status" case leaves cstat unset, which posts a null into a NOT NULL column.
    if (c.cstat) items.setValue("cstat", true);
    try {
      items.post();
      ADD_FAILURE() << "stored";
    } catch (const data::ConstraintError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      EXPECT_EQ(error.table(), "items");
      EXPECT_EQ(error.column(), c.column);
      EXPECT_EQ(error.columnLabel(), c.label);
      EXPECT_EQ(error.columnWidth(), c.width);
      // The kind, table and column are read out of the refusal, while what() stays the database's
      // message word for word.
      EXPECT_EQ(std::string(error.what()), c.original) << "the log keeps the database's words";
      // The dataset name comes from setName, not from the table.
      EXPECT_EQ(error.datasetName(), "Items");
    }
    // A refused post keeps the row in Insert state. Cancel drops it so that the next case appends
    // from browse.
    EXPECT_EQ(items.state(), data::DatasetState::Insert);
    items.cancel();
  }
  // Text where a number belongs, as the schema's trigger words it.
  try {
    // This bypasses any dataset. The int column keeps 'abc' as text under SQLite's affinity, so
    // typeof is 'text' and the trigger's second RAISE fires.
    connection.session().execute("INSERT INTO items VALUES ('104', 'x', 'abc', 1)", {});
    ADD_FAILURE() << "stored";
  } catch (const data::ConstraintError& error) {
    EXPECT_EQ(error.kind(), Kind::NotANumber);
    EXPECT_EQ(error.column(), "lcase");
  }
  // Any other refusal stays a plain database error.
  EXPECT_THROW(
      {
        try {
          // The inner catch fails the test on a ConstraintError. Any other DatabaseError reaches
          // EXPECT_THROW.
          connection.executeScript("INSERT INTO nowhere VALUES (1)");
        } catch (const data::ConstraintError&) {
          ADD_FAILURE() << "a missing table is no broken rule";
        }
      },
      data::DatabaseError);
}

// No connection is used here; the ODBC mapping is fed a SQLSTATE, a native number and a driver
// message directly.
TEST(ConstraintErrors, OdbcRefusalsAreReadFromSqlStateAndNativeNumber) {
  // An empty table or column means the message names none, and a kind of nullopt means no
  // constraint error is expected.
  struct Case {
    const char* sqlState;
    long native;
    const char* message;
    std::optional<Kind> kind;
    const char* table;
    const char* column;
  };
  // Schema and database prefixes are stripped from object names, so 'dbo.employees' gives
  // employees. With native 0 the SQLSTATE class decides alone: 23000 gives Check and 22001 gives
  // TooLong. 08S01 and 42S02 give no constraint error.
  const Case cases[] = {
      {"23000", 2627,
       "[FreeTDS][SQL Server]Violation of PRIMARY KEY constraint 'PK_employees'. Cannot insert "
       "duplicate key in object 'dbo.employees'. The duplicate key value is (650001).",
       Kind::Unique, "employees", ""},
      {"23000", 2601,
       "[FreeTDS][SQL Server]Cannot insert duplicate key row in object 'dbo.datalist' with unique "
       "index 'IX_datalist'. The duplicate key value is (104).",
       Kind::Unique, "datalist", ""},
      {"23000", 515,
       "[FreeTDS][SQL Server]Cannot insert the value NULL into column 'cstat', table "
       "'QuendarDB.dbo.datalist'; column does not allow nulls. INSERT fails.",
       Kind::NotNull, "datalist", "cstat"},
      {"22001", 8152, "[FreeTDS][SQL Server]String or binary data would be truncated.",
       Kind::TooLong, "", ""},
      {"22001", 2628,
       "[FreeTDS][SQL Server]String or binary data would be truncated in table "
       "'QuendarDB.dbo.payment', column 'montid'. Truncated value: '08/256'.",
       Kind::TooLong, "payment", "montid"},
      {"23000", 547,
       "[FreeTDS][SQL Server]The INSERT statement conflicted with the FOREIGN KEY constraint "
       "\"FK_payment_datalist\". The conflict occurred in database \"QuendarDB\", table "
       "\"dbo.datalist\", column 'lcode'.",
       Kind::ForeignKey, "datalist", "lcode"},
      {"22018", 235,
       "[FreeTDS][SQL Server]Cannot convert a char value to money. The char value has incorrect "
       "syntax.",
       Kind::NotANumber, "", ""},
      // Another driver's words: the SQLSTATE's class alone.
      {"23000", 0, "integrity constraint violation", Kind::Check, "", ""},
      {"22001", 0, "string data, right truncated", Kind::TooLong, "", ""},
      {"08S01", 20004, "[FreeTDS][SQL Server]Communication link failure", std::nullopt, "", ""},
      {"42S02", 208, "[FreeTDS][SQL Server]Invalid object name 'nowhere'.", std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sqlState) + " " + std::to_string(c.native));
    const auto error = data::odbc::constraintError(c.sqlState, c.native, c.message);
    // ASSERT stops the case here, so *c.kind is only read when both sides expect an error.
    ASSERT_EQ(error.has_value(), c.kind.has_value());
    if (!error) continue;
    EXPECT_EQ(error->kind(), *c.kind);
    EXPECT_EQ(error->table(), c.table);
    EXPECT_EQ(error->column(), c.column);
    // The message is kept whole, driver prefix included.
    EXPECT_EQ(std::string(error->what()), c.message);
  }
}

}  // namespace
