// Every statement the program runs, on the demo data and on rows made for a case.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/data_source.h"
#include "tests/db/schema_database.h"
#include "tests/db/statements.h"

namespace {

using data::Value;
using db_test::columnText;
using db_test::SchemaDatabase;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace st = db_test::statements;

// A detail query linked to a master by one field, as the workspace links them.
struct LinkedQueries {
  // Opens the master first, wraps it in a data source and opens the detail linked through that
  // source; the members are declared in the same order, which the initialiser list relies on
  // because source takes master.get().
  LinkedQueries(SchemaDatabase& db, const st::Lines& masterSql, const st::Lines& detailSql,
                const std::string& linkField,
                const std::vector<std::pair<std::string, Value>>& masterParams,
                const std::vector<std::pair<std::string, Value>>& detailParams)
      : master(db.open(masterSql, masterParams)), source(master.get()), detail(db.connection) {
    detail.setSql(detailSql);
    for (const auto& [name, value] : detailParams) detail.paramByName(name).value = value;
    // The link uses the same field name on both sides and is set before open, so the first rows
    // read already follow the master.
    detail.setMasterLink({&source, {linkField}, {linkField}});
    detail.open();
  }
  // The detail's values of a field while the master stands on the given key.
  std::vector<std::string> detailColumn(const std::string& masterKey, const std::string& field) {
    // Moves the master by its first column, so the tests rely on that column holding the key they
    // pass, code for employees and lcode for datalist; columnText then reads the detail from its
    // first row.
    EXPECT_TRUE(master->locate(master->fieldDef(0).name, masterKey)) << masterKey;
    return columnText(detail, field);
  }

  std::unique_ptr<data::Query> master;
  data::DataSource source;
  data::Query detail;
};

class DemoStatements : public ::testing::Test {
 protected:
  SchemaDatabase db_{true};
};

TEST_F(DemoStatements, RegisterListsOnlyTheGroupInCodeOrderWithNames) {
  // Group 01 lists eight persons; the first row is then read with the names joined from the four
  // lookup tables.
  auto group1 = db_.open(st::kUniQuery1, {{"groupdata", "01"}});
  EXPECT_THAT(columnText(*group1, "code"), ElementsAre("650001", "650002", "650003", "650004",
                                                       "650005", "650006", "650007", "650008"));
  group1->first();
  EXPECT_EQ(group1->value("name").asText(), "นายสมชาย ใจดี");
  EXPECT_EQ(group1->value("tname").asText(), "ข้าราชการส่วนท้องถิ่น");
  EXPECT_EQ(group1->value("DEPNAME").asText(), "สำนักปลัด");
  EXPECT_EQ(group1->value("stname").asText(), "ปฏิบัติราชการ");
  EXPECT_EQ(group1->value("pname").asText(), "นักจัดการงานทั่วไป");

  auto group2 = db_.open(st::kUniQuery1, {{"groupdata", "02"}});
  auto persons14 = db_.open(st::kUniQuery14, {{"groupdata", "02"}});
  EXPECT_THAT(columnText(*group2, "code"),
              ElementsAre("660001", "660002", "660003", "660004", "660005"));
  // kUniQuery14 gives the same codes in the same order as kUniQuery1 for group 02.
  EXPECT_EQ(columnText(*persons14, "code"), columnText(*group2, "code"));
  // An unknown group gives an empty dataset, not an error.
  EXPECT_TRUE(db_.open(st::kUniQuery1, {{"groupdata", "09"}})->isEmpty());
}

TEST_F(DemoStatements, CatalogueAndItemListsSplitIncomeAndDeductionBy200) {
  // Of 20 catalogue rows, 8 are below 200 and 11 above; the one left is item 200, in neither list.
  EXPECT_EQ(db_.open(st::kUniQuery2)->recordCount(), 20);
  EXPECT_THAT(columnText(*db_.open(st::kUniQuery7), "lcode"),
              ElementsAre("050", "101", "102", "103", "104", "105", "106", "107"));
  EXPECT_THAT(
      columnText(*db_.open(st::kUniQuery8), "lcode"),
      ElementsAre("201", "202", "203", "204", "205", "206", "207", "208", "209", "210", "211"));
}

TEST_F(DemoStatements, LookUpListsHoldTheReferenceRows) {
  // kUniQuery5 and kUniQuery11 have the same text, hence the same count of 9.
  EXPECT_EQ(db_.open(st::kUniQuery5)->recordCount(), 9);
  EXPECT_EQ(db_.open(st::kUniQuery11)->recordCount(), 9);
  EXPECT_EQ(db_.open(st::kUniQuery6)->recordCount(), 3);
  EXPECT_EQ(db_.open(st::kUniQuery12)->recordCount(), 5);
  EXPECT_THAT(columnText(*db_.open(st::kUniQuery13), "gname"),
              ElementsAre("ข้าราชการและลูกจ้างประจำ", "พนักงานจ้าง"));
}

TEST_F(DemoStatements, EntryListsFollowTheSelectedPersonAndMonth) {
  // Both lists follow the same master, the group's persons, and take the month as their own
  // parameter.
  LinkedQueries income(db_, st::kUniQuery14, st::kUniQuery3, "code", {{"groupdata", "01"}},
                       {{"montid", "202207"}});
  LinkedQueries deduction(db_, st::kUniQuery14, st::kUniQuery4, "code", {{"groupdata", "01"}},
                          {{"montid", "202207"}});
  EXPECT_THAT(income.detailColumn("650001", "lcode"), ElementsAre("101", "102", "103", "106"));
  EXPECT_THAT(deduction.detailColumn("650001", "lcode"),
              ElementsAre("201", "202", "204", "205", "206", "208", "209"));
  // Twelve lines that month: the eleven above and item 200, in neither list.
  EXPECT_EQ(db_.select("SELECT id FROM payment WHERE montid = ? AND code = ?", {"202207", "650001"})
                .rows.size(),
            12u);

  // Moving the master to 650002 changes the detail rows; "050" comes first because lines are
  // ordered by lcode as text.
  EXPECT_THAT(income.detailColumn("650002", "lcode"), ElementsAre("050", "101"));
  income.detail.first();
  // The names come from the catalogue row through the aliases Dlname and Dlsname.
  EXPECT_EQ(income.detail.value("Dlname").asText(), "เงินเดือนตกเบิก");
  EXPECT_EQ(income.detail.value("Dlsname").asText(), "ตกเบิก");
  EXPECT_EQ(income.detail.value("money").asCurrency(), data::Currency::parse("1215.5"));
}

TEST_F(DemoStatements, AMonthWithoutLinesGivesEmptyLists) {
  // A month with no payment lines gives empty lists under both the person master and the item
  // master.
  LinkedQueries income(db_, st::kUniQuery14, st::kUniQuery3, "code", {{"groupdata", "01"}},
                       {{"montid", "202301"}});
  EXPECT_THAT(income.detailColumn("650001", "lcode"), IsEmpty());
  LinkedQueries perItem(db_, st::kUniQuery2, st::kUniQuery9, "lcode", {},
                        {{"groupdata", "01"}, {"montid", "202301"}});
  EXPECT_THAT(perItem.detailColumn("101", "code"), IsEmpty());
}

TEST_F(DemoStatements, PerItemListKeepsToTheGroupAndNamesDuplicateColumns) {
  LinkedQueries perItem(db_, st::kUniQuery2, st::kUniQuery9, "lcode", {},
                        {{"groupdata", "02"}, {"montid", "202207"}});
  // Item 200 is listed for all five persons of group 02, item 050 for only one of them.
  EXPECT_THAT(perItem.detailColumn("200", "code"),
              ElementsAre("660001", "660002", "660003", "660004", "660005"));
  EXPECT_THAT(perItem.detailColumn("050", "code"), ElementsAre("660002"));

  // kUniQuery9 takes P.* and E.*, so code, banknumber and sent each appear twice; the earlier
  // column keeps the plain name and the later one gets a _1 suffix, as the index check at the end
  // shows.
  perItem.detail.first();
  EXPECT_EQ(perItem.detail.value("code_1").asText(), "660002");
  EXPECT_EQ(perItem.detail.value("banknumber").asText(), "981-3-45602-0");
  EXPECT_EQ(perItem.detail.value("banknumber_1").asText(), "981-3-45602-0");
  EXPECT_EQ(perItem.detail.value("sent_1").asText(), "N");
  EXPECT_EQ(perItem.detail.value("name").asText(), "นางสาวสุดารัตน์ คำแสน");
  EXPECT_EQ(perItem.detail.value("tname").asText(), "พนักงานจ้างตามภารกิจ");
  EXPECT_EQ(perItem.detail.value("DEPNAME").asText(), "สำนักปลัด");
  EXPECT_GE(perItem.detail.fieldIndex("code_1"), 0);
  EXPECT_LT(perItem.detail.fieldIndex("code"), perItem.detail.fieldIndex("code_1"));
}

// Rows made for the item-class, ordering and missing-reference cases.
class OwnRowStatements : public ::testing::Test {
 protected:
  // "050" and "50" have the same numeric value, 200 sits on the boundary, E1 points at lookup
  // codes that do not exist, line "7" has no catalogue row, E2 is in another group and NOONE has
  // no employee row.
  void SetUp() override {
    db_.execute("INSERT INTO SRgroup (gcode, gname) VALUES ('G1', 'one'), ('G2', 'two')");
    db_.execute(
        "INSERT INTO employees (code, name, groupdata, dept, types, status, positionid) VALUES "
        "('E1', 'in group', 'G1', 'NODEP', 'NOTYP', 'NOST', 'NOPOS'),"
        "('E2', 'other group', 'G2', NULL, NULL, NULL, NULL)");
    for (const char* code : {"050", "100", "199", "200", "201", "50", "999"}) {
      db_.execute("INSERT INTO datalist (lcode, lname, cstat) VALUES (?, ?, 1)",
                  {code, std::string("item ") + code});
      db_.execute("INSERT INTO payment (montid, code, lcode, money) VALUES ('202207', 'E1', ?, 1)",
                  {code});
    }
    db_.execute("INSERT INTO payment (montid, code, lcode, money) VALUES ('202207', 'E1', '7', 1)");
    db_.execute(
        "INSERT INTO payment (montid, code, lcode, money) VALUES ('202207', 'E2', '100', 2)");
    db_.execute(
        "INSERT INTO payment (montid, code, lcode, money) VALUES ('202207', 'NOONE', '100', 3)");
  }

  SchemaDatabase db_{false};
};

TEST_F(OwnRowStatements, ItemCodesAreClassedByValueAndOrderedAsText) {
  // Sorted as text: "050", "100", "199", "50"; 200 is in neither list and 999 falls with the
  // deductions.
  EXPECT_THAT(columnText(*db_.open(st::kUniQuery7), "lcode"),
              ElementsAre("050", "100", "199", "50"));
  EXPECT_THAT(columnText(*db_.open(st::kUniQuery8), "lcode"), ElementsAre("201", "999"));

  LinkedQueries income(db_, st::kUniQuery14, st::kUniQuery3, "code", {{"groupdata", "G1"}},
                       {{"montid", "202207"}});
  LinkedQueries deduction(db_, st::kUniQuery14, st::kUniQuery4, "code", {{"groupdata", "G1"}},
                          {{"montid", "202207"}});
  // Line "7" has the value 7 and sorts last as text.
  EXPECT_THAT(income.detailColumn("E1", "lcode"), ElementsAre("050", "100", "199", "50", "7"));
  EXPECT_THAT(deduction.detailColumn("E1", "lcode"), ElementsAre("201", "999"));
  // A line of an item missing from the catalogue is listed with empty names.
  income.detail.last();
  EXPECT_EQ(income.detail.value("lcode").asText(), "7");
  EXPECT_EQ(income.detail.value("Dlname").asText(), "");
}

TEST_F(OwnRowStatements, MissingReferenceRowsLeaveNamesEmpty) {
  // E1's lookup codes match no rows; the left joins keep the person and leave every name null.
  auto register1 = db_.open(st::kUniQuery1, {{"groupdata", "G1"}});
  ASSERT_EQ(register1->recordCount(), 1);
  for (const char* name : {"tname", "DEPNAME", "stname", "pname"}) {
    EXPECT_EQ(register1->value(name).asText(), "") << name;
  }
}

TEST_F(OwnRowStatements, PerItemListSkipsOtherGroupsAndUnknownPersons) {
  // Item 100 has lines for E1, E2 and NOONE; the WHERE on E.groupdata drops E2 for its group and
  // NOONE because its unmatched left join gives a null group.
  LinkedQueries perItem(db_, st::kUniQuery2, st::kUniQuery9, "lcode", {},
                        {{"groupdata", "G1"}, {"montid", "202207"}});
  EXPECT_THAT(perItem.detailColumn("100", "code"), ElementsAre("E1"));
}

TEST_F(OwnRowStatements, NonNumericItemCodeCountsAsZeroInSqlite) {
  // SQL Server stops these statements with a conversion error instead.
  db_.execute("INSERT INTO datalist (lcode, lname, cstat) VALUES ('AB', 'letters', 1)");
  // 'AB' - 100 is -100 in SQLite, below 100, so the item joins the income list and sorts after
  // "50" as text.
  EXPECT_THAT(columnText(*db_.open(st::kUniQuery7), "lcode"),
              ElementsAre("050", "100", "199", "50", "AB"));
}

}  // namespace
