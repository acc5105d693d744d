// Master-detail links and look-up fields against a real SQLite file.
#include <gtest/gtest.h>

#include "data/data_source.h"
#include "data/errors.h"
#include "database_fixture.h"

namespace {

using data::Value;
using testing_data::DatabaseTest;
using Codes = std::vector<std::string>;

class MasterDetailTest : public DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    if (IsSkipped()) return;
    connection.executeScript(R"(
      CREATE TABLE employees (code nvarchar(6), name nvarchar(50), groupdata nvarchar(5));
      INSERT INTO employees VALUES ('000001', 'หนึ่ง', 'A'), ('000002', 'สอง', 'A'),
                                   ('000003', 'สาม', 'B');
      CREATE TABLE datalist (lcode nvarchar(3), lname nvarchar(250));
      INSERT INTO datalist VALUES ('101', 'เงินเดือน'), ('102', 'ค่าครองชีพ'), ('201', 'ภาษี');
      CREATE TABLE payment (montid nvarchar(6), code nvarchar(6), lcode nvarchar(3),
                            money money, id )" +
                             context().identityKey() + R"();
      INSERT INTO payment (montid, code, lcode, money) VALUES
        ('202207', '000001', '101', 100), ('202207', '000001', '102', 50),
        ('202207', '000002', '101', 70), ('202208', '000002', '102', 5),
        ('202207', '000002', '201', 9), ('202207', '000003', '101', 1);
    )");
    persons = query(
        {"SELECT E.* FROM employees AS E", "WHERE E.groupdata =:groupdata", "ORDER BY E.code"});
    persons->params().setValue("groupdata", "A");
    personsSource.setDataset(persons.get());

    income =
        query({"select P.*, D.lname AS Dlname from payment AS P", "LEFT OUTER JOIN datalist AS D",
               "ON P.lcode = D.lcode", "where ((P.lcode - 100) < 100)", "AND P.montid = :montid",
               "ORDER BY P.montid,P.lcode"});
    income->setUpdateSpec({"payment", {"id"}, {"montid", "code", "lcode", "money"}, true, false});
    income->setMasterLink({&personsSource, {"code"}, {"code"}});
    income->params().setValue("montid", "202207");
  }
  void TearDown() override {
    income.reset();
    items.reset();
    persons.reset();
    DatabaseTest::TearDown();
  }

  std::unique_ptr<data::Query> persons;
  data::DataSource personsSource;
  std::unique_ptr<data::Query> income;
  std::unique_ptr<data::Query> items;
};

TEST_P(MasterDetailTest, DetailFollowsTheMastersCurrentRowFromTheDatabase) {
  EXPECT_NE(income->effectiveSql().find("AND P.code = :code\nORDER BY"), std::string::npos);
  ASSERT_NE(income->params().find("code"), nullptr);
  persons->open();
  income->open();
  EXPECT_EQ(column(*income, "lcode"), (Codes{"101", "102"}));

  persons->next();
  EXPECT_EQ(column(*income, "lcode"), (Codes{"101"}));  // 201 is no income, 202208 other month
  EXPECT_EQ(income->paramByName("code").value, Value("000002"));

  // A row added in the database shows on the next scroll: the link fetches
  // again instead of filtering the rows it has.
  connection.executeScript(
      "INSERT INTO payment (montid, code, lcode, money) VALUES ('202207', '000001', '150', 3)");
  persons->first();
  EXPECT_EQ(column(*income, "lcode"), (Codes{"101", "102", "150"}));
}

TEST_P(MasterDetailTest, AnEmptyOrClosedMasterGivesAnEmptyDetail) {
  persons->params().setValue("groupdata", "none");
  persons->open();
  income->open();
  EXPECT_TRUE(income->isEmpty());
  EXPECT_TRUE(income->active());

  persons->close();
  persons->params().setValue("groupdata", "A");
  persons->open();
  EXPECT_EQ(income->recordCount(), 2);
  persons->close();
  EXPECT_TRUE(income->isEmpty());
}

TEST_P(MasterDetailTest, NewDetailRowTakesTheMastersValueAfterTheNewRecordEvent) {
  persons->open();
  persons->next();
  income->open();
  Value seenInEvent = "unset";
  income->events.onNewRecord = [&](data::Dataset& ds) {
    seenInEvent = ds.value("code");
    ds.setValue("montid", "202207");
    ds.setValue("code", "999999");  // the link has the last word
  };
  income->append();
  EXPECT_TRUE(seenInEvent.isNull());
  EXPECT_EQ(income->value("code"), Value("000002"));
  EXPECT_EQ(income->value("montid"), Value("202207"));
  income->setValue("lcode", "102");
  income->setValue("money", 1);
  income->post();
  EXPECT_EQ(scalar("select count(*) from payment where code = '000002' and lcode = '102' and "
                   "montid = '202207'"),
            Value(int64_t{1}));
}

TEST_P(MasterDetailTest, PendingRowThatCannotBePostedWhenTheMasterMovesIsDroppedForTheNewRows) {
  persons->open();
  income->open();
  // A second consumer of the master, told after the detail.
  int laterObserverCalls = 0;
  const data::ObserverId later =
      personsSource.subscribe([&](data::DataChange) { ++laterObserverCalls; });
  income->events.beforePost = [](data::Dataset& ds) {
    if (ds.value("money").isNull()) throw data::Abort();
  };

  // A row that passes is posted for the person it was started for.
  income->append();
  income->setValue("montid", "202207");
  income->setValue("lcode", "102");
  income->setValue("money", 2);
  persons->next();
  EXPECT_EQ(column(*income, "lcode"), (Codes{"101"}));
  EXPECT_EQ(scalar("select count(*) from payment where code = '000001' and money = 2"),
            Value(int64_t{1}));

  // A refused row is dropped: the detail shows the new person's rows, the
  // refusal reaches the caller and every consumer still hears the move.
  income->append();
  income->setValue("lcode", "102");
  laterObserverCalls = 0;
  EXPECT_THROW(persons->first(), data::Abort);
  EXPECT_EQ(persons->value("code"), Value("000001"));
  EXPECT_EQ(income->state(), data::DatasetState::Browse);
  EXPECT_EQ(column(*income, "lcode"), (Codes{"101", "102", "102"}));
  EXPECT_EQ(income->paramByName("code").value, Value("000001"));
  EXPECT_GT(laterObserverCalls, 0);
  EXPECT_EQ(scalar("select count(*) from payment where money is null"), Value(int64_t{0}));
  // The counter ends with this test; the fixture's data source lives on.
  personsSource.unsubscribe(later);
}

TEST_P(MasterDetailTest, TheDetailBelongsToTheMastersSavedKeyNotItsEditBuffer) {
  persons->setUpdateSpec({"employees", {"code"}, {"code", "name", "groupdata"}, false, false});
  persons->open();
  income->open();
  ASSERT_EQ(column(*income, "lcode"), (Codes{"101", "102"}));

  // A key typed into the master but not posted: the detail still reads and
  // fills new rows for the saved key.
  persons->edit();
  persons->setValue("code", "000002");
  EXPECT_TRUE(income->masterKeyPending());
  EXPECT_EQ(persons->savedValue("code"), Value("000001"));
  income->refresh();
  EXPECT_EQ(column(*income, "lcode"), (Codes{"101", "102"}));
  EXPECT_EQ(income->paramByName("code").value, Value("000001"));
  income->insert();
  EXPECT_EQ(income->value("code"), Value("000001"));
  income->cancel();
  persons->cancel();
  EXPECT_FALSE(income->masterKeyPending());
  EXPECT_EQ(column(*income, "lcode"), (Codes{"101", "102"}));

  // A master row being inserted has no saved key: its detail is empty.
  persons->append();
  persons->setValue("code", "000002");
  EXPECT_TRUE(income->masterKeyPending());
  EXPECT_TRUE(income->isEmpty());
  persons->cancel();

  // Once posted, the new key is the saved one.
  ASSERT_TRUE(persons->locate("code", "000002"));
  EXPECT_EQ(column(*income, "lcode"), (Codes{"101"}));
}

TEST_P(MasterDetailTest, ADetailThatCannotBeFetchedForTheNewMasterShowsNoRows) {
  persons->open();
  income->open();
  ASSERT_FALSE(income->isEmpty());
  connection.executeScript("DROP TABLE payment;");
  EXPECT_THROW(persons->next(), data::DataError);
  EXPECT_TRUE(income->active());
  EXPECT_TRUE(income->isEmpty());
  EXPECT_EQ(income->recNo(), 0);
}

TEST_P(MasterDetailTest, LookupFieldFollowsTheKeyAndTheLookupList) {
  items =
      query({"select * from datalist AS D", "where ((D.lcode - 100) < 100)", "order by D.lcode"});
  items->open();
  income->addLookupField(
      {"lookupLcode", data::FieldType::Text, 50, "lcode", items.get(), "lcode", "lname"});
  persons->open();
  income->open();
  const auto field = income->fieldByName("LookupLcode");
  EXPECT_EQ(field.type(), data::FieldType::Text);
  EXPECT_EQ(field.size(), 50);
  EXPECT_TRUE(field.readOnly());
  EXPECT_EQ(column(*income, "lookupLcode"), (Codes{"เงินเดือน", "ค่าครองชีพ"}));

  income->append();
  EXPECT_TRUE(field.isNull());  // no key
  income->setValue("lcode", "201");
  EXPECT_TRUE(field.isNull());  // a deduction item is not in the income item list
  income->setValue("lcode", "102");
  EXPECT_EQ(field.value(), Value("ค่าครองชีพ"));
  income->cancel();

  // A change on the look-up side shows without refetching this side.
  std::vector<data::DataChange> seen;
  income->subscribe([&](data::DataChange c) { seen.push_back(c); });
  connection.executeScript("update datalist set lname = 'เงินเดือนใหม่' where lcode = '101'");
  items->refresh();
  EXPECT_EQ(column(*income, "lookupLcode"), (Codes{"เงินเดือนใหม่", "ค่าครองชีพ"}));
  EXPECT_NE(std::find(seen.begin(), seen.end(), data::DataChange::Data), seen.end());

  // A filter on the look-up field works like any other.
  income->setFilter(data::ContainsFilter{"lookupLcode", "ครอง"});
  income->setFiltered(true);
  EXPECT_EQ(column(*income, "lcode"), (Codes{"102"}));
  items->close();
  EXPECT_EQ(income->recordCount(), 0);
}

TEST_P(MasterDetailTest, RowFilterStaysAcrossLinkRefetchesAndReopens) {
  persons->open();
  income->open();
  income->setFilter(data::ContainsFilter{"Dlname", "ครอง"});
  income->setFiltered(true);
  EXPECT_EQ(column(*income, "lcode"), (Codes{"102"}));

  persons->next();  // 000002 has no 102 line in 202207
  EXPECT_TRUE(income->isEmpty());
  EXPECT_TRUE(income->filtered());
  persons->first();
  EXPECT_EQ(column(*income, "lcode"), (Codes{"102"}));

  income->close();
  income->params().setValue("montid", "202208");
  income->open();
  EXPECT_TRUE(income->isEmpty());  // 202208 belongs to 000002 only
  persons->next();
  EXPECT_EQ(column(*income, "lcode"), (Codes{"102"}));
  income->setFiltered(false);
  EXPECT_EQ(income->recordCount(), 1);
}

TEST_P(MasterDetailTest, PersonIsFoundByExactNameInListOrderAndNamedByLookup) {
  connection.executeScript(R"(
    INSERT INTO employees VALUES ('000009', 'Anna', 'A'), ('000004', 'anna', 'A'),
                                 ('000005', 'Anna', 'A');
  )");
  persons->open();
  // The name is matched whole and with its letter case, the first in code order.
  struct Case {
    const char* name;
    bool found;
    const char* code;
  } cases[] = {{"Anna", true, "000005"},
               {"anna", true, "000004"},
               {"ANNA", false, "000001"},
               {"Ann", false, "000001"},
               {"สอง", true, "000002"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    persons->first();
    EXPECT_EQ(persons->locate("name", c.name), c.found);
    EXPECT_EQ(persons->value("code"), Value(c.code));
  }

  // The per-item list names each line's person through the person list.
  items = query({"select * from payment AS P", "where P.montid = :montid", "order by P.id"});
  items->addLookupField(
      {"LookupName", data::FieldType::Text, 100, "code", persons.get(), "code", "name"});
  items->params().setValue("montid", "202207");
  items->open();
  EXPECT_EQ(column(*items, "LookupName"),
            (Codes{"หนึ่ง", "หนึ่ง", "สอง", "สอง", ""}));  // 000003 is of another group
  EXPECT_TRUE(items->valueAt(4, items->fieldIndex("lookupname")).isNull());

  // Changes on the person side show at once: an edited name, a person added
  // (even before posting) and a person removed.
  persons->setUpdateSpec({"employees", {"code"}, {"code", "name", "groupdata"}, false, false});
  ASSERT_TRUE(persons->locate("code", "000002"));
  persons->edit();
  persons->setValue("name", "สองใหม่");
  EXPECT_EQ(items->valueAt(2, items->fieldIndex("LookupName")), Value("สองใหม่"));
  persons->post();
  persons->append();
  persons->setValue("code", "000003");
  persons->setValue("name", "สาม");
  EXPECT_EQ(column(*items, "LookupName"), (Codes{"หนึ่ง", "หนึ่ง", "สองใหม่", "สองใหม่", "สาม"}));
  persons->cancel();
  EXPECT_EQ(column(*items, "LookupName"), (Codes{"หนึ่ง", "หนึ่ง", "สองใหม่", "สองใหม่", ""}));
  ASSERT_TRUE(persons->locate("code", "000001"));
  persons->remove();
  EXPECT_EQ(column(*items, "LookupName"), (Codes{"", "", "สองใหม่", "สองใหม่", ""}));
}

INSTANTIATE_TEST_SUITE_P(Providers, MasterDetailTest, testing_data::everyProvider(),
                         testing_data::providerName);

}  // namespace
