// Two sessions, each with its own connection to one database, write the same
// line: the later write is refused instead of overwriting what it never saw,
// and its list then shows what is stored. On every provider.
#include <gtest/gtest.h>

#include <functional>

#include "data/errors.h"
#include "database_fixture.h"

namespace {

using data::Currency;
using data::DatasetState;
using data::Value;
using testing_data::DatabaseTest;

class ConcurrentWriteTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    if (IsSkipped()) return;
    connection.executeScript("CREATE TABLE payment (id " + context().identityKey() +
                             ", code nvarchar(6), lcode nvarchar(3), money money, "
                             "sent char(1))");
    pointAt(otherConnection);
    otherConnection.connect();
    mine = openLines(connection);
    theirs = openLines(otherConnection);
  }
  void TearDown() override {
    mine.reset();
    theirs.reset();
    otherConnection.disconnect();
    DatabaseTest::TearDown();
  }

  static std::unique_ptr<data::Query> openLines(data::Connection& on) {
    auto lines = std::make_unique<data::Query>(on);
    lines->setSql({"select * from payment order by id"});
    lines->setUpdateSpec({"payment", {"id"}, {"code", "lcode", "money", "sent"}, true, false});
    lines->open();
    return lines;
  }
  // Two lines, the second with empty values; both lists read them.
  void startOver() {
    connection.executeScript("DELETE FROM payment");
    connection.executeScript(
        "INSERT INTO payment (code, lcode, money, sent) VALUES ('000001', '101', 100, 'N')");
    connection.executeScript(
        "INSERT INTO payment (code, lcode, money, sent) VALUES ('000001', '102', NULL, NULL)");
    mine->refresh();
    theirs->refresh();
  }
  // The stored lines as "lcode|money".
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    for (const auto& row :
         connection.session().query("select lcode, money from payment order by id", {}).rows)
      out.push_back(row[0].asText() + "|" +
                    (row[1].isNull() ? "NULL" : row[1].asCurrency().toString()));
    return out;
  }
  // The lines a list shows, in the same form.
  static std::vector<std::string> shown(data::Dataset& lines) {
    std::vector<std::string> out;
    for (int row = 0; row < lines.recordCount(); ++row) {
      const Value money = lines.valueAt(row, lines.fieldIndex("money"));
      out.push_back(lines.valueAt(row, lines.fieldIndex("lcode")).asText() + "|" +
                    (money.isNull() ? "NULL" : money.asCurrency().toString()));
    }
    return out;
  }

  data::Connection otherConnection;
  std::unique_ptr<data::Query> mine;
  std::unique_ptr<data::Query> theirs;
};

using Write = std::function<void(data::Dataset&)>;

Write setMoney(int amount) {
  return [amount](data::Dataset& lines) {
    lines.edit();
    lines.setValue("money", Currency::fromInteger(amount));
    lines.post();
  };
}
Write setItem(const char* lcode) {
  return [lcode](data::Dataset& lines) {
    lines.edit();
    lines.setValue("lcode", lcode);
    lines.post();
  };
}
Write removeLine() {
  return [](data::Dataset& lines) { lines.remove(); };
}

TEST_P(ConcurrentWriteTest, TheLaterWriteOfALineReadBeforeTheFirstIsRefused) {
  const struct Case {
    const char* name;
    int line;  // record number of the line both sessions write
    Write first;
    Write second;
    std::vector<std::string> truth;  // stored, and shown by both lists afterwards
  } cases[] = {
      {"edit-edit", 1, setMoney(150), setMoney(175), {"101|150.0000", "102|NULL"}},
      {"different columns", 1, setMoney(150), setItem("103"), {"101|150.0000", "102|NULL"}},
      {"edit-delete", 1, setMoney(150), removeLine(), {"101|150.0000", "102|NULL"}},
      {"delete-edit", 1, removeLine(), setMoney(175), {"102|NULL"}},
      {"delete-delete", 1, removeLine(), removeLine(), {"102|NULL"}},
      // A line read with empty values is found while they stay empty.
      {"edit-edit of empty values", 2, setMoney(5), setItem("104"), {"101|100.0000", "102|5.0000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startOver();
    mine->moveTo(c.line);
    theirs->moveTo(c.line);
    c.first(*mine);
    EXPECT_THROW(c.second(*theirs), data::RowChangedError);
    EXPECT_EQ(theirs->state(), DatasetState::Browse);
    EXPECT_EQ(stored(), c.truth);
    EXPECT_EQ(shown(*theirs), c.truth);
    EXPECT_EQ(shown(*mine), c.truth);
  }
}

TEST_P(ConcurrentWriteTest, AfterTheRefusalTheLineReadAnewIsWrittenAsTyped) {
  startOver();
  setMoney(150)(*mine);
  theirs->refresh();  // read after the first write: theirs goes through
  setItem("103")(*theirs);
  EXPECT_THROW(setMoney(175)(*mine), data::RowChangedError);
  EXPECT_EQ(shown(*mine), (std::vector<std::string>{"103|150.0000", "102|NULL"}));
  setMoney(175)(*mine);  // the same change, now on what is stored
  EXPECT_EQ(stored(), (std::vector<std::string>{"103|175.0000", "102|NULL"}));
}

INSTANTIATE_TEST_SUITE_P(Providers, ConcurrentWriteTest, testing_data::everyProvider(),
                         testing_data::providerName);

}  // namespace
