// A write's during-write handler runs in the write's own transaction: it
// sees the row before and after, what it writes stays only with the row,
// and a failure on either side leaves nothing. Transactions of a connection
// nest. On every provider.
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/errors.h"
#include "data/transaction.h"
#include "database_fixture.h"

namespace {

using data::RowWrite;
using data::RowWriteKind;
using data::Value;
using testing_data::DatabaseTest;

// Each test gets an empty payment table with an identity key and an empty written table that the
// handlers fill.
class DuringWriteTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    // A skipped provider has no connection, so no table can be made.
    if (IsSkipped()) return;
    connection.executeScript("CREATE TABLE payment (id " + context().identityKey() +
                             ", code nvarchar(6) NOT NULL, money money)");
    connection.executeScript("CREATE TABLE written (kind nvarchar(10), line nvarchar(60))");
    lines = query({"select * from payment order by id"});
    // The key is id and only code and money are written; id is left for the database to fill.
    lines->setUpdateSpec({"payment", {"id"}, {"code", "money"}, true, false});
    lines->open();
  }
  void TearDown() override {
    // The query must go before the base class disconnects and drops the database.
    lines.reset();
    DatabaseTest::TearDown();
  }

  // Records each write as "kind" and "id|code|money before > id|code|money after".
  void recordWrites() {
    // The handler writes through the same connection, so its row joins the write's own transaction
    // and is undone with it.
    lines->events.duringWrite = [this](data::Dataset& ds, const RowWrite& write) {
      const auto text = [&ds](const std::vector<Value>& row) {
        // An insert has no row before it and a delete has no row after it; each shows as "-".
        if (row.empty()) return std::string("-");
        return row[ds.fieldIndex("id")].asText() + "|" + row[ds.fieldIndex("code")].asText() + "|" +
               row[ds.fieldIndex("money")].asText();
      };
      const char* kind = write.kind == RowWriteKind::Insert   ? "insert"
                         : write.kind == RowWriteKind::Update ? "update"
                                                              : "delete";
      connection.session().execute(
          "INSERT INTO written (kind, line) VALUES (?, ?)",
          {Value(kind), Value(text(write.before) + " > " + text(write.after))});
    };
  }
  // Returns one "kind: line" per row of written, in the order the query returns them.
  std::string written() {
    auto result = connection.session().query("SELECT kind, line FROM written", {});
    std::string out;
    for (const auto& row : result.rows) out += row[0].asText() + ": " + row[1].asText() + "\n";
    return out;
  }
  int64_t count(const std::string& table) {
    return scalar("SELECT COUNT(*) FROM " + table).asInteger();
  }

  std::unique_ptr<data::Query> lines;
};

// On a fresh table the identity starts at 1, so every line names id 1.
TEST_P(DuringWriteTest, SeesEachWritesRowBeforeAndAfterWithTheInsertsKey) {
  recordWrites();
  lines->append();
  lines->setValue("code", "650001");
  lines->setValue("money", Value(int64_t{100}));
  lines->post();
  lines->edit();
  lines->setValue("money", Value(int64_t{250}));
  lines->post();
  // An edit that changes nothing writes nothing and is not told.
  lines->edit();
  lines->post();
  lines->remove();
  EXPECT_EQ(written(),
            "insert: - > 1|650001|100\n"
            "update: 1|650001|100 > 1|650001|250\n"
            "delete: 1|650001|250 > -\n");
  EXPECT_EQ(count("payment"), 0);
}

// One row is stored first. In each case the handler's own insert must vanish along with the
// refused write.
TEST_P(DuringWriteTest, AFailingHandlerUndoesTheWriteAndKeepsTheRowAsTyped) {
  connection.executeScript("INSERT INTO payment (code, money) VALUES ('650001', 100)");
  lines->refresh();
  struct Case {
    const char* name;
    std::function<void(data::Query&)> write;
    data::DatasetState stateAfter;
    const char* storedAfter;
  };
  const Case cases[] = {
      {"insert",
       [](data::Query& q) {
         q.append();
         q.setValue("code", "650002");
         q.setValue("money", Value(int64_t{7}));
         q.post();
       },
       data::DatasetState::Insert, "650001|100"},
      {"update",
       [](data::Query& q) {
         q.first();
         q.edit();
         q.setValue("money", Value(int64_t{999}));
         q.post();
       },
       data::DatasetState::Edit, "650001|100"},
      {"delete", [](data::Query& q) { q.remove(); }, data::DatasetState::Browse, "650001|100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines->events.duringWrite = [this](data::Dataset&, const RowWrite&) {
      connection.session().execute("INSERT INTO written (kind) VALUES ('half')", {});
      throw std::runtime_error("trail refused");
    };
    EXPECT_THROW(c.write(*lines), std::runtime_error);
    // Insert stays Insert and update stays Edit, keeping the typed values. A refused delete leaves
    // the row shown in Browse.
    EXPECT_EQ(lines->state(), c.stateAfter);
    EXPECT_EQ(count("written"), 0);
    auto stored = connection.session().query("SELECT code, money FROM payment", {});
    ASSERT_EQ(stored.rows.size(), 1u);
    EXPECT_EQ(stored.rows[0][0].asText() + "|" + stored.rows[0][1].asText(), c.storedAfter);
    // Cancel clears the typed row so that the next case starts from browse.
    lines->cancel();
    // The connection is out of the transaction: a later write stands alone.
    EXPECT_FALSE(connection.inTransaction());
  }
}

// The missing code breaks NOT NULL before the handler is reached.
TEST_P(DuringWriteTest, AWriteTheDatabaseRefusesRunsNoHandler) {
  recordWrites();
  lines->append();
  lines->setValue("money", Value(int64_t{5}));  // code may not be null
  EXPECT_THROW(lines->post(), data::DatabaseError);
  EXPECT_EQ(lines->state(), data::DatasetState::Insert);
  EXPECT_EQ(written(), "");
  EXPECT_FALSE(connection.inTransaction());
  // The row as typed is posted once it is complete, and told once.
  lines->setValue("code", "650003");
  lines->post();
  EXPECT_EQ(written(), "insert: - > 1|650003|5\n");
}

// A write made inside the caller's open transaction is committed or rolled back with it, handler
// rows included.
TEST_P(DuringWriteTest, AWriteInsideACallersTransactionStaysWithIt) {
  recordWrites();
  struct Case {
    const char* name;
    bool commit;
    int64_t lines;
    int64_t records;
  };
  for (const Case& c : {Case{"committed", true, 1, 1}, Case{"rolled back", false, 0, 0}}) {
    SCOPED_TRACE(c.name);
    connection.executeScript("DELETE FROM payment");
    connection.executeScript("DELETE FROM written");
    lines->refresh();
    {
      data::Transaction outer(connection);
      lines->append();
      lines->setValue("code", "650004");
      lines->post();
      EXPECT_TRUE(connection.inTransaction());
      // Leaving the block without commit rolls the outer transaction back.
      if (c.commit) outer.commit();
    }
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_EQ(count("payment"), c.lines);
    EXPECT_EQ(count("written"), c.records);
  }
}

// The inner transaction ends without commit, so the whole nest is rolled back. The outer commit
// then throws, and neither insert remains.
TEST_P(DuringWriteTest, AnInnerRollbackUndoesTheWholeAndTheOuterCommitFails) {
  data::Transaction outer(connection);
  connection.session().execute("INSERT INTO written (kind) VALUES ('outer')", {});
  {
    data::Transaction inner(connection);
    connection.session().execute("INSERT INTO written (kind) VALUES ('inner')", {});
  }
  EXPECT_THROW(outer.commit(), data::DataError);
  EXPECT_FALSE(connection.inTransaction());
  EXPECT_EQ(count("written"), 0);
}

INSTANTIATE_TEST_SUITE_P(Providers, DuringWriteTest, testing_data::everyProvider(),
                         testing_data::providerName);

}  // namespace
