// Queries against a real SQLite file: parameters, field types, currency,
// filters, sort, cursor and the data source.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "data/data_source.h"
#include "data/errors.h"
#include "database_fixture.h"

namespace {

using data::Currency;
using data::DataChange;
using data::FieldType;
using data::Value;
using testing_data::DatabaseTest;

// Each test starts from four employee rows: three in group A and one in group B. The rows include
// a null salary, a null LastConnect, both values of active, a name with a quote and an underscore,
// and one with a percent sign.
class QueryTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // A skipped base fixture has no usable connection, so the table script must not run.
    if (IsSkipped()) return;
    connection.executeScript(R"(
      CREATE TABLE employees (code nvarchar(6), name nvarchar(50), groupdata nvarchar(5),
                              salary money, active bit, born date, LastConnect datetime);
      INSERT INTO employees VALUES ('000001', 'สมชาย ใจดี', 'A', 15000.5, 1, '1980-02-03', NULL);
      INSERT INTO employees VALUES ('000002', 'Anna 100% Smith', 'A', NULL, 0, NULL,
                                    '2022-07-01 08:30:15.250');
      INSERT INTO employees VALUES ('000003', 'O''Brien_x', 'A', 0.0001, 1, NULL, NULL);
      INSERT INTO employees VALUES ('000004', 'anna smith', 'B', 1, 1, NULL, NULL);
    )");
  }
};

TEST_P(QueryTest, ParametersAreNullUntilSetAndTypedByTheValueGiven) {
  auto q = query({"-- persons of one group", "SELECT * FROM employees",
                  "WHERE groupdata =:groupdata", "ORDER BY code"});
  ASSERT_EQ(q->params().size(), 1u);
  // An unset parameter binds as null, and "groupdata = null" is never true, so the query opens
  // active but with no rows.
  q->open();  // groupdata unset: null matches nothing
  EXPECT_TRUE(q->active());
  EXPECT_TRUE(q->isEmpty());
  // On an empty result the position is 0 and bof and eof are both true.
  EXPECT_EQ(q->recNo(), 0);
  EXPECT_TRUE(q->bof() && q->eof());

  q->close();
  // The parameter is found by name without regard to letter case.
  q->paramByName("GROUPDATA").value = "A";
  q->open();
  EXPECT_EQ(column(*q, "code"), (std::vector<std::string>{"000001", "000002", "000003"}));

  // A value is bound, never spliced: a quote in it is just a character.
  q->close();
  // The whole text is bound as one value, so it is compared against groupdata literally and
  // matches no row.
  q->params().setValue("groupdata", "A' OR '1'='1");
  q->open();
  EXPECT_TRUE(q->isEmpty());

  auto thai = query({"select code from employees where name = :name"});
  thai->params().setValue("name", "สมชาย ใจดี");
  thai->open();
  EXPECT_EQ(column(*thai, "code"), (std::vector<std::string>{"000001"}));
  // An unknown parameter name throws rather than creating a parameter.
  EXPECT_THROW(thai->paramByName("nope"), data::DataError);
}

TEST_P(QueryTest, FieldsTakeTheirTypeFromTheDeclaredColumnType) {
  // The concatenated column has no declared type; its text size comes from the provider context
  // given 50.
  auto q = query({"select code, salary, active, born, LastConnect, " +
                      context().concat("name", "''") + " AS computed",
                  "from employees order by code"});
  q->open();
  struct Case {
    const char* field;
    FieldType type;
    int size;
  } cases[] = {
      {"code", FieldType::Text, 6},
      {"salary", FieldType::Currency, 0},
      {"active", FieldType::Boolean, 0},
      {"born", FieldType::Date, 0},
      {"LastConnect", FieldType::DateTime, 0},
      {"computed", FieldType::Text, context().computedTextSize(50)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const auto field = q->fieldByName(c.field);
    EXPECT_EQ(field.type(), c.type);
    EXPECT_EQ(field.size(), c.size);
  }
  // The first row by code is 000001, the one with a salary, active set and a birth date.
  EXPECT_EQ(q->value("salary"), Value(*Currency::parse("15000.5")));
  EXPECT_EQ(q->value("active"), Value(true));
  EXPECT_EQ(q->value("born"), Value(data::DateTime::date(1980, 2, 3)));
  q->next();
  EXPECT_TRUE(q->value("salary").isNull());
  EXPECT_EQ(q->value("active"), Value(false));
  // The milliseconds of '08:30:15.250' survive as 250.
  EXPECT_EQ(q->value("lastconnect"), Value(data::DateTime{2022, 7, 1, 8, 30, 15, 250}));
}

TEST_P(QueryTest, CurrencyIsExactAtTheRangeEdgesAndForFourDecimalAmounts) {
  connection.executeScript("CREATE TABLE amounts (id " + context().identityKey() +
                           ", txt nvarchar(30), m money)");
  auto insert = query({"insert into amounts (txt, m) values (:txt, :m)"});
  // A money column is stored as a double by SQLite: exact to 15 digits, so the
  // range edges travel through a text column.
  const Currency edges[] = {Currency::fromUnits(INT64_MAX), Currency::fromUnits(INT64_MIN)};
  // Each edge row stores the amount only as text and leaves m null. INT64_MAX units has 19 digits,
  // past the 15 a double keeps exactly.
  for (Currency c : edges) {
    insert->params().setValue("txt", c);
    insert->params().setValue("m", Value());
    insert->execSql();
  }
  // Every amount here fits in 15 significant digits; 99999999.9999 has 12, so the money column
  // returns it exactly.
  const char* amounts[] = {"12345.6789", "-98765.4321", "0.0001", "99999999.9999", "0.5"};
  for (const char* text : amounts) {
    insert->params().setValue("txt", Value());
    insert->params().setValue("m", *Currency::parse(text));
    insert->execSql();
  }
  // Ordering by the identity column reads rows in insert order, the two edge rows and then the
  // five amounts, matching the two loops below.
  auto read = query({"select txt, m from amounts order by id"});
  read->open();
  for (Currency c : edges) {
    EXPECT_EQ(read->fieldByName("txt").asCurrency(), c);
    read->next();
  }
  for (const char* text : amounts) {
    EXPECT_EQ(read->fieldByName("m").type(), FieldType::Currency);
    EXPECT_EQ(read->value("m"), Value(*Currency::parse(text))) << text;
    read->next();
  }
}

TEST_P(QueryTest, DatabaseErrorsCarryTheDatabasesOwnMessage) {
  auto q = query({"select * from no_such_table"});
  try {
    q->open();
    FAIL() << "no error";
  } catch (const data::DatabaseError& e) {
    // The expected wording comes from the provider context, since each database phrases a missing
    // table its own way.
    EXPECT_NE(std::string(e.what()).find(context().missingTableMessage("no_such_table")),
              std::string::npos)
        << e.what();
  }
  // A failed open leaves the query closed.
  EXPECT_FALSE(q->active());
}

TEST_P(QueryTest, AWriteWaitsForAnotherSessionsWriteInsteadOfFailing) {
  // Each browser session has its own connection to the one database file: a
  // write that meets another session's unfinished write waits for it.
  data::Connection other;
  pointAt(other);
  // The second connection opens a write and leaves it uncommitted, holding the file's write lock
  // until the thread below commits about 200 ms later.
  other.executeScript(context().beginWrite() +
                      "; INSERT INTO employees (code, groupdata) VALUES ('000005', 'A')");
  std::thread finisher([&other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    other.executeScript("COMMIT");
  });
  auto insert = query({"insert into employees (code, groupdata) values (:code, 'A')"});
  insert->params().setValue("code", "000006");
  // The insert has to wait out the other session's lock instead of failing at once. Joining
  // afterwards guarantees the COMMIT ran before the rows are counted.
  EXPECT_NO_THROW(insert->execSql());
  finisher.join();
  EXPECT_EQ(scalar("select count(*) from employees where code in ('000005', '000006')"),
            Value(int64_t{2}));
}

TEST_P(QueryTest, ContainsFilterTakesTheTextLiterallyAndIgnoresLetterCase) {
  auto q = query({"select * from employees order by code"});
  q->open();
  struct Case {
    const char* field;
    const char* text;
    std::vector<std::string> codes;
  } cases[] = {
      {"name", "anna", {"000002", "000004"}},  // letters without case
      {"NAME", "ANNA S", {"000004"}},
      {"name", "100%", {"000002"}},  // % is a character
      {"name", "%", {"000002"}},
      {"name", "_", {"000003"}},    // so is _
      {"name", "o'b", {"000003"}},  // and the quote
      {"name", "ใจดี", {"000001"}},  // Thai matches itself
      {"name", "ใจร้าย", {}},
      {"code", "", {"000001", "000002", "000003", "000004"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " contains " + c.text);
    // Switching the filter off before replacing it makes each case start from all four rows.
    q->setFiltered(false);
    q->setFilter(data::ContainsFilter{c.field, c.text});
    q->setFiltered(true);
    EXPECT_EQ(column(*q, "code"), c.codes);
    EXPECT_EQ(q->recordCount(), static_cast<int>(c.codes.size()));
  }
  // A new filter replaces the old one; switching off shows every row.
  q->setFilter(data::ContainsFilter{"code", "3"});
  // While filtering is on, a new filter applies at once without toggling.
  EXPECT_EQ(column(*q, "code"), (std::vector<std::string>{"000003"}));
  q->setFiltered(false);
  EXPECT_EQ(q->recordCount(), 4);
  // An unknown field is refused when the filter is set, not when rows are read.
  EXPECT_THROW(q->setFilter(data::ContainsFilter{"nope", "x"}), data::DataError);
}

TEST_P(QueryTest, SortsFetchedRowsByOneOrSeveralFields) {
  auto q = query({"select * from employees order by code"});
  q->open();
  // The flag sorts descending when true: group B (000004) comes first, then the group A names
  // ascending, with the Thai name after the Latin ones.
  q->setSortOrder({{"groupdata", true}, {"name", false}});
  EXPECT_EQ(column(*q, "code"), (std::vector<std::string>{"000004", "000002", "000003", "000001"}));
  // Ascending salary puts 000002's null first, then 0.0001, 1 and 15000.5.
  q->setSortOrder({{"salary", false}});  // nulls first, then by amount
  EXPECT_EQ(column(*q, "code"), (std::vector<std::string>{"000002", "000003", "000004", "000001"}));
  // An empty sort order returns the rows in fetched order, here by code.
  q->setSortOrder({});
  EXPECT_EQ(column(*q, "code"), (std::vector<std::string>{"000001", "000002", "000003", "000004"}));
}

TEST_P(QueryTest, CursorMovesLocatesAndReportsBofEof) {
  auto q = query({"select * from employees order by code"});
  q->open();
  EXPECT_TRUE(q->bof());
  EXPECT_FALSE(q->eof());
  q->last();
  EXPECT_EQ(q->recNo(), 4);
  // Reaching the last row already reports eof, and next there leaves the position at 4.
  EXPECT_TRUE(q->eof());
  q->next();
  EXPECT_EQ(q->recNo(), 4);
  q->prior();
  EXPECT_EQ(q->value("code"), Value("000003"));
  EXPECT_TRUE(q->locate("CODE", "000001"));
  EXPECT_EQ(q->recNo(), 1);
  // A failed locate leaves the cursor on the row it was on.
  EXPECT_FALSE(q->locate("code", "999999"));
  EXPECT_EQ(q->recNo(), 1);
  // Positions are 1-based, so 2 is the second row by code.
  q->moveTo(2);
  EXPECT_EQ(q->value("code"), Value("000002"));

  // Walking to the end, as a report does.
  std::vector<std::string> walked;
  // The loop ends only because next past the last row sets eof, so all four rows are walked once.
  for (q->first(); !q->eof(); q->next()) walked.push_back(q->value("code").asText());
  EXPECT_EQ(walked.size(), 4u);
}

TEST_P(QueryTest, DataSourceTellsConsumersAndStartsEditingWhenAutoEditIsOn) {
  auto q = query({"select * from employees order by code"});
  // Only code and name are written back, with code as the key.
  q->setUpdateSpec({"employees", {"code"}, {"code", "name"}, false, false});
  data::DataSource source(q.get());
  std::vector<DataChange> seen;
  const auto id = source.subscribe([&](DataChange c) { seen.push_back(c); });
  q->open();
  EXPECT_NE(std::find(seen.begin(), seen.end(), DataChange::State), seen.end());

  seen.clear();
  q->next();
  // One move produces exactly one CurrentRow notice, and nothing else.
  EXPECT_EQ(seen, (std::vector<DataChange>{DataChange::CurrentRow}));

  source.setAutoEdit(false);
  // With auto-edit off, a field cannot be set while browsing; the dataset stays in Browse.
  EXPECT_THROW(source.setFieldValue("name", "x"), data::DataError);
  EXPECT_EQ(q->state(), data::DatasetState::Browse);
  source.setAutoEdit(true);
  // With auto-edit on, the source first puts the dataset into Edit and then sets the value.
  source.setFieldValue("name", "Anna Smith-Jones");
  EXPECT_EQ(q->state(), data::DatasetState::Edit);
  EXPECT_TRUE(q->modified());
  q->cancel();
  // Cancel brings back the stored name of 000002.
  EXPECT_EQ(q->value("name"), Value("Anna 100% Smith"));

  source.unsubscribe(id);
  seen.clear();
  q->next();
  // After unsubscribing, moves no longer reach the callback.
  EXPECT_TRUE(seen.empty());
}

TEST_P(QueryTest, DisconnectClosesTheQueriesOfTheConnection) {
  auto q = query({"select * from employees"});
  q->open();
  connection.disconnect();
  EXPECT_FALSE(q->active());
  // Opening a closed query connects again, so all four rows come back.
  q->open();  // connects again on demand
  EXPECT_EQ(q->recordCount(), 4);
}

TEST_P(QueryTest, DuplicateColumnNamesGetNumberedSuffixesWithoutRegardToCase) {
  auto q = query({"select e.code, e.name, x.code, x.code AS CODE, x.name AS Name from employees e",
                  "join employees x on x.code = e.code order by e.code"});
  q->open();
  std::vector<std::string> names;
  for (const auto& def : q->fieldDefs()) names.push_back(def.name);
  // Names are compared without regard to case. The second "code" becomes code_1 and the aliased
  // CODE becomes CODE_2, keeping its spelling. Name is the second name, so it becomes Name_1.
  EXPECT_EQ(names, (std::vector<std::string>{"code", "name", "code_1", "CODE_2", "Name_1"}));
  // The case-insensitive look-up finds CODE_2, and on the first row it holds 000001.
  EXPECT_EQ(q->fieldByName("Code_2").value(), Value("000001"));
}

TEST_P(QueryTest, CancelledNewRowInAnEmptyListLeavesItAtBothEnds) {
  auto q = query({"select * from employees where groupdata = :groupdata"});
  q->setUpdateSpec({"employees", {"code"}, {"code", "name"}, false, false});
  q->params().setValue("groupdata", "none");
  q->open();
  ASSERT_TRUE(q->isEmpty());
  for (bool atEnd : {false, true}) {
    SCOPED_TRACE(atEnd ? "append" : "insert");
    atEnd ? q->append() : q->insert();
    // The pending new row counts as a row, so eof is false while it exists.
    EXPECT_FALSE(q->eof());
    q->cancel();
    EXPECT_TRUE(q->isEmpty());
    EXPECT_EQ(q->recNo(), 0);
    EXPECT_TRUE(q->bof());
    // After cancel the list is empty at both ends again, so a loop run until eof does not enter.
    EXPECT_TRUE(q->eof());  // a report walking "until eof" must not start
  }
}

// The whole suite runs once for each provider from everyProvider, each instance named by
// providerName.
INSTANTIATE_TEST_SUITE_P(Providers, QueryTest, testing_data::everyProvider(),
                         testing_data::providerName);

}  // namespace
