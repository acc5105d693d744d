// Every kind of value written through generated statements and read back
// with its type, the identity of an insert, scripts, and where a database
// error came from: on every provider.
#include <gtest/gtest.h>

#include "data/errors.h"
#include "database_fixture.h"

namespace {

using data::Currency;
using data::FieldType;
using data::Value;
using testing_data::DatabaseTest;

// WriteTest adds nothing to DatabaseTest. The fixture supplies connection, query, scalar, column
// and context, and each test below runs once for every provider listed by the instantiation
// further down.
class WriteTest : public DatabaseTest {};

TEST_P(WriteTest, BindsAndConvertsEveryKindOfValue) {
  // The key column's declaration comes from the provider context, so one table text gets a
  // database-generated identity on each provider. In a fresh table the first insert is expected to
  // get id 1.
  connection.executeScript("CREATE TABLE payment (id " + context().identityKey() +
                           ", code nvarchar(6), money money, cstat bit, inserted datetime)");
  auto lines = query({"select * from payment where code = :code order by id"});
  // The update spec makes the dataset generate its own INSERT, UPDATE and DELETE for table
  // payment, keyed on id and writing the four listed fields.
  lines->setUpdateSpec({"payment", {"id"}, {"code", "money", "cstat", "inserted"}, true, false});
  // Binding Thai text checks that a non-ASCII parameter reaches the database. The table is new, so
  // the open must still return no rows.
  lines->params().setValue("code", "ก00001");
  lines->open();
  EXPECT_TRUE(lines->isEmpty());
  lines->append();
  lines->setValue("code", "ก00001");
  lines->setValue("money", *Currency::parse("12345.6789"));
  lines->setValue("cstat", true);
  lines->setValue("inserted", data::DateTime{2022, 7, 1, 8, 30, 0, 0});
  // post runs the generated INSERT. The check below shows the dataset read back the identity the
  // database assigned rather than leaving id null.
  lines->post();
  EXPECT_EQ(lines->value("id"), Value(int64_t{1}));

  // refresh rereads from the database, so the cases compare what was stored and the field types
  // the provider reports, not the values left over from the append.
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
  // SCOPED_TRACE labels any failure with the field's name, because the same body checks all five
  // fields.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(lines->fieldByName(c.field).type(), c.type);
    EXPECT_EQ(lines->value(c.field), c.value);
  }

  lines->edit();
  // An empty Value is written as NULL. scalar reads the table directly, so the check does not
  // depend on the dataset's own copy of the row.
  lines->setValue("money", Value());
  lines->post();
  EXPECT_TRUE(scalar("select money from payment").isNull());
  // remove deletes the current row through the generated DELETE keyed on id, which leaves the
  // table empty.
  lines->remove();
  EXPECT_EQ(scalar("select count(*) from payment").asInteger(), 0);
}

TEST_P(WriteTest, EachInsertReadsBackTheIdentityTheDatabaseGaveIt) {
  connection.executeScript("CREATE TABLE items (id " + context().identityKey() +
                           ", lcode nvarchar(3))");
  auto items = query({"select * from items order by id"});
  items->setUpdateSpec({"items", {"id"}, {"lcode"}, true, false});
  items->open();
  // Each insert's id is compared with a fresh select by its unique code, so a stale or guessed id
  // on any of the three rows fails the test.
  for (const char* code : {"101", "102", "103"}) {
    items->append();
    items->setValue("lcode", code);
    items->post();
    EXPECT_EQ(items->value("id"),
              scalar(std::string("select id from items where lcode = '") + code + "'"))
        << code;
  }
  // Each row is found again by the key it was given.
  items->first();
  // The first row in id order is the one given id 1. Checking the database by id 1 afterwards
  // proves the UPDATE used the key that the insert read back.
  items->edit();
  items->setValue("lcode", "100");
  items->post();
  // column collects lcode from every row in dataset order, which is id order because of the
  // query's order by.
  EXPECT_EQ(column(*items, "lcode"), (std::vector<std::string>{"100", "102", "103"}));
  EXPECT_EQ(scalar("select lcode from items where id = 1"), Value("100"));
}

TEST_P(WriteTest, AScriptFailingAfterItsFirstStatementIsReportedAsAFailure) {
  // A script is one batch: an error in a later statement must not be swallowed.
  try {
    // The first statement succeeds and the second names an absent table. The message must mention
    // that table, which shows the failure came from the later statement.
    connection.executeScript(
        "CREATE TABLE items (lcode nvarchar(3)); INSERT INTO no_such_table VALUES (1)");
    // This is reached only if executeScript returned without throwing.
    FAIL() << "the failing second statement was reported as success";
  } catch (const data::DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("no_such_table"), std::string::npos) << e.what();
  }
}

// A database error that reaches the user reads as the database wrote it; the
// log learns from the error which dataset ran which statement.
TEST_P(WriteTest, ADatabaseErrorNamesItsDatasetAndStatementAndKeepsTheDatabasesMessage) {
  // cstat is declared not null, and the append below never sets it, so the INSERT is refused by
  // the database itself.
  connection.executeScript("CREATE TABLE items (lcode nvarchar(3), cstat bit not null)");
  // The select is given as two lines with a parameter, so the statement held by the error has a
  // placeholder in it.
  auto items = query({"select * from items", "where lcode <> :skip"});
  items->setName("UniQuery3");
  items->params().setValue("skip", "999");
  // This table has no identity column, so lcode serves as the key, and the flags differ from the
  // identity tables above.
  items->setUpdateSpec({"items", {"lcode"}, {"lcode", "cstat"}, false, false});
  items->open();
  items->append();
  items->setValue("lcode", "050");
  try {
    items->post();
    FAIL() << "a null status was accepted";
  } catch (const data::DatabaseError& e) {
    // notNullMessage supplies each provider's own wording, so one check holds on every provider.
    EXPECT_NE(std::string(e.what()).find(context().notNullMessage("cstat")), std::string::npos)
        << e.what();
    // The dataset's name is carried in datasetName() and statement(), never mixed into what().
    EXPECT_EQ(std::string(e.what()).find("UniQuery3"), std::string::npos) << "the message is the "
                                                                             "database's alone";
    EXPECT_EQ(e.datasetName(), "UniQuery3");
    // rfind with position 0 tests that statement() begins with the given text, meaning the error
    // carries the generated INSERT rather than the select.
    EXPECT_EQ(e.statement().rfind("INSERT INTO items", 0), 0u) << e.statement();
  }

  // The select is split over three lines. The expected origin below has them joined on one line
  // with single spaces.
  auto missing = query({"select *", "from no_such_table", "where code = :code"});
  missing->setName("UniQuery9");
  // The bound value must not appear in errorOrigin; only the ? placeholder does.
  missing->params().setValue("code", "secret-value-17");
  try {
    missing->open();
    FAIL() << "no error";
  } catch (const data::DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find(context().missingTableMessage("no_such_table")),
              std::string::npos)
        << e.what();
    // On one line, with the parameter's place but never its value.
    EXPECT_EQ(data::errorOrigin(e),
              R"(dataset "UniQuery9", statement "select * from no_such_table where code = ?")");
  }

  // A row another user deleted: the layer's own error names the update.
  connection.executeScript("INSERT INTO items VALUES ('060', 1)");
  // cancel drops the append whose post failed, so the dataset can refresh and browse again.
  items->cancel();
  items->refresh();
  ASSERT_TRUE(items->locate("lcode", "060"));
  // The row is deleted behind the dataset, so the generated UPDATE finds nothing to change. That
  // failure comes from the data layer as DataError, yet it still records the dataset and the
  // statement.
  connection.executeScript("DELETE FROM items");
  items->edit();
  items->setValue("cstat", false);
  try {
    items->post();
    FAIL() << "no error";
  } catch (const data::DataError& e) {
    EXPECT_EQ(e.datasetName(), "UniQuery3");
    EXPECT_EQ(e.statement().rfind("UPDATE items", 0), 0u) << e.statement();
  }
}

// Typed amounts become exact amounts of the money type or are refused with
// the reason, before anything is written; the ends of the range are stored
// and read back as they were typed.
TEST_P(WriteTest, TypedAmountsAreStoredExactlyOrRefusedWithTheReason) {
  using Reason = data::InvalidAmountError::Reason;
  connection.executeScript("CREATE TABLE payment (id " + context().identityKey() +
                           ", money money)");
  auto lines = query({"select * from payment order by id"});
  lines->setUpdateSpec({"payment", {"id"}, {"money"}, true, true});
  lines->open();
  // stored is the exact text toString must give back, and a nullptr marks text that setValue must
  // refuse for the given reason. Grouping commas are accepted only as complete groups of three:
  // "12,345,678.1234" passes, while "1,5,0" and "1234,567" do not. Blanks around the text are
  // trimmed, hex and exponent forms are refused, more than four decimals are refused, and each
  // range end is accepted while one unit past it is refused.
  const struct Case {
    const char* typed;
    const char* stored;  // nullptr: refused
    Reason reason;
  } cases[] = {
      {"1,500.50", "1500.5000", {}},
      {" 250 ", "250.0000", {}},
      {"-500", "-500.0000", {}},
      {"0", "0.0000", {}},
      {"12,345,678.1234", "12345678.1234", {}},
      {"922337203685477.5807", "922337203685477.5807", {}},
      {"-922337203685477.5808", "-922337203685477.5808", {}},
      {"0x10", nullptr, Reason::NotANumber},
      {"1e3", nullptr, Reason::NotANumber},
      {"abc", nullptr, Reason::NotANumber},
      {"1,5,0", nullptr, Reason::NotANumber},
      {"1234,567", nullptr, Reason::NotANumber},
      {"", nullptr, Reason::NotANumber},
      {"1.23456", nullptr, Reason::TooManyDecimals},
      {"922337203685477.5808", nullptr, Reason::OutOfRange},
      {"-922337203685477.5809", nullptr, Reason::OutOfRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    // Each case starts from an empty table and a refreshed dataset, so the later counts of 0 or 1
    // refer to this case alone.
    connection.executeScript("DELETE FROM payment");
    lines->refresh();
    lines->append();
    if (!c.stored) {
      try {
        // setValue itself must throw, before any post, so the refused text never reaches the
        // database.
        lines->setValue("money", c.typed);
        ADD_FAILURE() << "accepted";
      } catch (const data::InvalidAmountError& e) {
        EXPECT_EQ(e.reason(), c.reason);
      }
      // A refused amount leaves the field null rather than partly parsed.
      EXPECT_TRUE(lines->value("money").isNull());  // nothing taken of it
      // cancel ends the append, and the count of 0 confirms that no row was written.
      lines->cancel();
      EXPECT_EQ(scalar("select count(*) from payment").asInteger(), 0);
      continue;
    }
    lines->setValue("money", c.typed);
    lines->post();
    EXPECT_EQ(lines->state(), data::DatasetState::Browse);
    // Stored text always shows four decimals. For example, "1,500.50" comes back as "1500.5000"
    // and " 250 " as "250.0000".
    EXPECT_EQ(lines->value("money").asCurrency().toString(), c.stored);
    EXPECT_EQ(scalar("select count(*) from payment").asInteger(), 1);
    // After refresh the value comes from the database, so this second check compares the stored
    // amount rather than the dataset's own copy.
    lines->refresh();
    EXPECT_EQ(lines->value("money").asCurrency().toString(), c.stored);
  }
}

// everyProvider yields the providers, and providerName gives each instance its readable suffix.
INSTANTIATE_TEST_SUITE_P(Providers, WriteTest, testing_data::everyProvider(),
                         testing_data::providerName);

TEST(ErrorOrigin, TheFirstDatasetToClaimAnErrorKeepsItAndOtherErrorsHaveNone) {
  data::DatabaseError error("no such table: x");
  EXPECT_EQ(data::errorOrigin(error), "") << "no dataset has claimed it yet";
  // The statement contains a newline, two spaces and a tab. errorOrigin collapses each run of
  // whitespace to one space, as the expected text shows.
  error.setOrigin("Detail", "select *\n  from x\twhere a = ?");
  // This second claim is ignored, because the first dataset to set the origin keeps it.
  error.setOrigin("Master", "select * from master");
  EXPECT_EQ(error.datasetName(), "Detail");
  EXPECT_EQ(data::errorOrigin(error),
            R"(dataset "Detail", statement "select * from x where a = ?")");
  // Setting the origin leaves the database's message in what() unchanged.
  EXPECT_STREQ(error.what(), "no such table: x");

  data::DataError unnamed("refused");
  // With an empty dataset name the origin has only its statement part.
  unnamed.setOrigin("", "delete from x");
  EXPECT_EQ(data::errorOrigin(unnamed), R"(statement "delete from x")");
  // An exception that is not one of the data errors has no origin and gives an empty string.
  EXPECT_EQ(data::errorOrigin(std::runtime_error("other")), "");
}

}  // namespace
