// Edits, record events and generated writes against a real SQLite file.
#include <gtest/gtest.h>

#include "data/errors.h"
#include "database_fixture.h"

namespace {

using data::Currency;
using data::DatasetState;
using data::Value;
using testing_data::DatabaseTest;

// Payment lines with audit columns that only the database fills, and a joined
// item table, shaped like the system's own.
class EditingTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    if (IsSkipped()) return;
    connection.executeScript(R"(
      CREATE TABLE datalist (lcode nvarchar(3), lname nvarchar(250));
      INSERT INTO datalist VALUES ('101', 'เงินเดือน'), ('102', 'ค่าครองชีพ');
      CREATE TABLE payment (montid nvarchar(6), code nvarchar(6), lcode nvarchar(3),
                            money money, id )" +
                             context().identityKey() + R"(,
                            inserted date DEFAULT '2000-01-01', insertBy nvarchar(10) DEFAULT 'db',
                            sent char(1) DEFAULT 'N');
      INSERT INTO payment (montid, code, lcode, money) VALUES ('202207', '000001', '101', 100);
      INSERT INTO payment (montid, code, lcode, money) VALUES ('202207', '000001', '102', 200);
    )");
    lines = query({"select P.*, D.lname AS Dlname from payment AS P",
                   "LEFT OUTER JOIN datalist AS D ON P.lcode = D.lcode",
                   "where P.montid = :montid ORDER BY P.montid,P.lcode"});
    lines->setUpdateSpec({"payment", {"id"}, {"montid", "code", "lcode", "money"}, true, false});
    lines->params().setValue("montid", "202207");
    lines->open();
  }
  void TearDown() override {
    lines.reset();
    DatabaseTest::TearDown();
  }

  std::unique_ptr<data::Query> lines;
};

TEST_P(EditingTest, InsertWritesOnlyGivenWritableFieldsAndReadsTheIdentityBack) {
  lines->append();
  EXPECT_EQ(lines->state(), DatasetState::Insert);
  EXPECT_EQ(lines->recordCount(), 3);
  lines->setValue("montid", "202207");
  lines->setValue("code", "000002");
  lines->setValue("lcode", "101");
  lines->setValue("money", "1234.5678");  // typed text becomes an exact amount
  lines->post();
  EXPECT_EQ(lines->state(), DatasetState::Browse);
  const Value id = lines->value("id");
  ASSERT_FALSE(id.isNull());
  EXPECT_EQ(id, scalar("select max(id) from payment"));
  // The audit columns keep what the database gave them.
  auto stored = connection.session().query(
      "select money, inserted, insertBy, sent from payment where id = ?", {id});
  ASSERT_EQ(stored.rows.size(), 1u);
  EXPECT_EQ(stored.rows[0][0], Value(*Currency::parse("1234.5678")));
  EXPECT_EQ(stored.rows[0][1], Value(data::DateTime::date(2000, 1, 1)));
  EXPECT_EQ(stored.rows[0][2], Value("db"));
  EXPECT_EQ(stored.rows[0][3], Value("N"));
}

TEST_P(EditingTest, UpdateWritesOnlyChangedFieldsAndFindsTheRowByItsOldKey) {
  // Another user changes a column this list never writes after we fetched
  // the line: our change of the amount goes through and leaves theirs alone.
  connection.executeScript("update payment set insertBy = 'other' where id = 1");
  lines->edit();
  lines->setValue("money", Currency::fromInteger(150));
  lines->post();
  auto stored =
      connection.session().query("select lcode, money, insertBy from payment where id = 1", {});
  EXPECT_EQ(stored.rows[0][0], Value("101"));
  EXPECT_EQ(stored.rows[0][1], Value(Currency::fromInteger(150)));
  EXPECT_EQ(stored.rows[0][2], Value("other"));

  // A column we write changed meanwhile: writing our amount would make a line
  // nobody entered, so the write is refused and the list shows what is stored.
  connection.executeScript("update payment set lcode = '102' where id = 1");
  lines->edit();
  lines->setValue("money", Currency::fromInteger(1));
  EXPECT_THROW(lines->post(), data::RowChangedError);
  EXPECT_EQ(lines->state(), DatasetState::Browse);
  EXPECT_EQ(scalar("select money from payment where id = 1"), Value(Currency::fromInteger(150)));
  ASSERT_TRUE(lines->locate("id", Value(int64_t{1})));
  EXPECT_EQ(lines->value("lcode"), Value("102"));

  // A row deleted meanwhile cannot be updated: it leaves the list.
  connection.executeScript("delete from payment where id = 1");
  lines->edit();
  lines->setValue("money", Currency::fromInteger(1));
  EXPECT_THROW(lines->post(), data::RowChangedError);
  EXPECT_EQ(lines->state(), DatasetState::Browse);
  EXPECT_FALSE(lines->locate("id", Value(int64_t{1})));
  EXPECT_EQ(lines->recordCount(), 1);
}

TEST_P(EditingTest, JoinedAndGeneratedFieldsAreReadOnly) {
  lines->edit();
  EXPECT_THROW(lines->setValue("Dlname", "x"), data::DataError);
  EXPECT_THROW(lines->setValue("id", 99), data::DataError);
  EXPECT_THROW(lines->setValue("inserted", "2022-01-01"), data::DataError);
  lines->cancel();
  auto readOnlyList = query({"select * from datalist"});
  readOnlyList->open();
  EXPECT_FALSE(readOnlyList->canModify());
  EXPECT_THROW(readOnlyList->edit(), data::DataError);
}

TEST_P(EditingTest, AbortBeforePostKeepsTheRowInItsStateWithEveryValueTyped) {
  lines->events.beforePost = [](data::Dataset& ds) {
    if (ds.value("money").isNull()) throw data::Abort();
  };
  lines->append();
  lines->setValue("lcode", "102");
  lines->setValue("montid", "202208");
  EXPECT_THROW(lines->post(), data::Abort);
  EXPECT_EQ(lines->state(), DatasetState::Insert);
  EXPECT_EQ(lines->value("lcode"), Value("102"));
  EXPECT_EQ(lines->value("montid"), Value("202208"));
  EXPECT_EQ(scalar("select count(*) from payment"), Value(int64_t{2}));

  // Moving away tries to post first, so the check still holds the row.
  EXPECT_THROW(lines->first(), data::Abort);
  EXPECT_EQ(lines->state(), DatasetState::Insert);

  lines->setValue("money", Currency::fromInteger(0));  // zero is a value
  lines->post();
  EXPECT_EQ(scalar("select count(*) from payment"), Value(int64_t{3}));
}

TEST_P(EditingTest, RefusedInsertStaysInInsertStateAndAfterPostMayReopen) {
  connection.executeScript("CREATE TABLE items (lcode nvarchar(3), cstat bit not null)");
  auto items = query({"select * from items"});
  items->setUpdateSpec({"items", {"lcode"}, {"lcode", "cstat"}, false, false});
  int reopened = 0;
  items->events.afterPost = [&](data::Dataset& ds) {
    ds.close();  // a list that re-reads itself after each post
    ds.open();
    ++reopened;
  };
  items->open();
  items->append();
  items->setValue("lcode", "050");
  try {
    items->post();
    FAIL() << "a null status was accepted";
  } catch (const data::DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find(context().notNullMessage("cstat")), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(items->state(), DatasetState::Insert);
  EXPECT_EQ(items->value("lcode"), Value("050"));
  items->setValue("cstat", true);
  items->post();
  EXPECT_EQ(reopened, 1);
  EXPECT_EQ(items->state(), DatasetState::Browse);
  EXPECT_EQ(column(*items, "lcode"), (std::vector<std::string>{"050"}));
}

TEST_P(EditingTest, CancelDropsANewRowAndRestoresAnEditedOne) {
  lines->insert();
  lines->setValue("money", 5);
  lines->cancel();
  EXPECT_EQ(lines->recordCount(), 2);
  EXPECT_EQ(lines->state(), DatasetState::Browse);
  lines->edit();
  lines->setValue("money", 5);
  lines->cancel();
  EXPECT_EQ(lines->value("money"), Value(Currency::fromInteger(100)));
}

TEST_P(EditingTest, BeforeDeleteCanWaitForALaterProceed) {
  data::ProceedDelete pending;
  int asked = 0;
  lines->events.beforeDelete = [&](data::Dataset&, data::ProceedDelete proceed) {
    ++asked;
    pending = std::move(proceed);
  };
  lines->first();
  lines->remove();  // asks; nothing happens yet
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(lines->recordCount(), 2);
  EXPECT_EQ(scalar("select count(*) from payment"), Value(int64_t{2}));

  // The answer arrives after the user moved on: the row asked about goes.
  lines->last();
  pending();
  EXPECT_EQ(column(*lines, "lcode"), (std::vector<std::string>{"102"}));
  EXPECT_EQ(lines->value("lcode"), Value("102"));
  EXPECT_EQ(scalar("select count(*) from payment where id = 1"), Value(int64_t{0}));
  pending();  // a second answer changes nothing
  EXPECT_EQ(lines->recordCount(), 1);

  // A handler that never proceeds deletes nothing.
  lines->events.beforeDelete = [](data::Dataset&, data::ProceedDelete) {};
  lines->remove();
  EXPECT_EQ(lines->recordCount(), 1);

  // A proceed that arrives after the query is gone does nothing.
  lines->events.beforeDelete = [&](data::Dataset&, data::ProceedDelete p) { pending = p; };
  lines->remove();
  lines.reset();
  pending();
  EXPECT_EQ(scalar("select count(*) from payment"), Value(int64_t{1}));
}

TEST_P(EditingTest, RefreshAfterInsertReadsTheJoinedColumnsBack) {
  lines->setUpdateSpec({"payment", {"id"}, {"montid", "code", "lcode", "money"}, true, true});
  lines->append();
  lines->setValue("montid", "202207");
  lines->setValue("lcode", "102");
  lines->setValue("money", 1);
  EXPECT_TRUE(lines->value("Dlname").isNull());
  lines->post();
  EXPECT_EQ(lines->value("Dlname"), Value("ค่าครองชีพ"));
  EXPECT_EQ(lines->value("insertBy"), Value("db"));  // a database default shows too
}

TEST_P(EditingTest, RefreshKeepsTheCurrentRowByKeyAndTheFilter) {
  lines->last();
  const Value id = lines->value("id");
  connection.executeScript(
      "INSERT INTO payment (montid, code, lcode, money) VALUES ('202207', '000001', '100', 1)");
  lines->setFilter(data::ContainsFilter{"lcode", "10"});
  lines->setFiltered(true);
  lines->refresh();
  EXPECT_EQ(lines->recordCount(), 3);
  EXPECT_EQ(lines->value("id"), id);
  EXPECT_TRUE(lines->filtered());
}

TEST_P(EditingTest, ABookmarkFindsItsRowUntilTheRowsAreFetchedAgain) {
  lines->last();
  const auto second = lines->bookmark();
  EXPECT_EQ(lines->bookmarkAt(1), second);
  EXPECT_NE(lines->bookmarkAt(0), second);
  EXPECT_EQ(lines->bookmarkAt(2), data::Dataset::kNoBookmark);

  // Sorted the other way round, the bookmark still names the same row.
  lines->setSortOrder({{"lcode", true}});
  lines->last();
  EXPECT_TRUE(lines->gotoBookmark(second));
  EXPECT_EQ(lines->value("lcode"), Value("102"));
  EXPECT_EQ(lines->recNo(), 1);

  // Going to a row posts the edit of the row left, as every move does.
  lines->last();
  lines->edit();
  lines->setValue("money", 7);
  EXPECT_TRUE(lines->gotoBookmark(second));
  EXPECT_EQ(lines->state(), DatasetState::Browse);
  EXPECT_EQ(scalar("select money from payment where lcode = '101'").asCurrency(),
            Currency::fromInteger(7));

  // A new row has a bookmark of its own; once cancelled it is gone.
  lines->insert();
  const auto fresh = lines->bookmark();
  EXPECT_NE(fresh, second);
  lines->cancel();
  EXPECT_FALSE(lines->bookmarkValid(fresh));
  EXPECT_FALSE(lines->gotoBookmark(fresh));

  // The same rows fetched again are new rows: earlier bookmarks are gone and
  // going to one moves nothing.
  lines->refresh();
  const int at = lines->recNo();
  EXPECT_FALSE(lines->bookmarkValid(second));
  EXPECT_FALSE(lines->gotoBookmark(second));
  EXPECT_EQ(lines->recNo(), at);
  lines->close();
  EXPECT_EQ(lines->bookmark(), data::Dataset::kNoBookmark);
  EXPECT_FALSE(lines->gotoBookmark(second));
}

INSTANTIATE_TEST_SUITE_P(Providers, EditingTest, testing_data::everyProvider(),
                         testing_data::providerName);

}  // namespace
