/*
 * Checks the text-level SQL helpers and the statement generators. It covers how named parameters
 * are found and turned into positional '?' form, how an extra condition is spliced into a query,
 * which alias a query's first table has, how the parameter set keeps values across resets, and
 * which INSERT, UPDATE and DELETE statements are built. Each test feeds literal SQL and compares
 * the exact text produced, so spacing and line breaks in the expected strings matter.
 */
#include "data/sql_statement.h"

#include <gtest/gtest.h>

#include "data/errors.h"
#include "data/parameters.h"
#include "data/write_generator.h"

namespace {

using Names = std::vector<std::string>;

// Names are listed once each, in first-seen order and spelling, so :A after :a is dropped while :B
// stays "B". Text in single quotes, double quotes, square brackets, line comments or block
// comments is not scanned, and neither is a '::' cast or the time in '12:30'.
TEST(ParameterScan, FindsNamesOutsideQuotesAndComments) {
  struct Case {
    const char* sql;
    Names names;
  } cases[] = {
      {"SELECT * FROM employees WHERE groupdata =:groupdata ORDER BY code", {"groupdata"}},
      {"select 1 where a = :a and b = :B and c = :A", {"a", "B"}},  // repeats kept once
      {"select ':quoted' , \":ident\", [:bracket] from t where x = :x", {"x"}},
      {"select 'it''s :not' from t where y=:y", {"y"}},
      {"-- a comment :nope\nselect * from t where z = :z /* :nor :this */", {"z"}},
      {"select cast(a as int)::text, '12:30' from t", {}},
      {"select * from t where d = :d1 and e=:e_2", {"d1", "e_2"}},
  };
  // The streamed statement names the failing case in the test output.
  for (const auto& c : cases) EXPECT_EQ(data::scanParameterNames(c.sql), c.names) << c.sql;
}

TEST(ParameterScan, PositionalFormBindsEveryUseAndDropsComments) {
  // Every use becomes its own '?', so a repeated :a is bound twice. Each comment is replaced by
  // one space, which gives the two trailing spaces after the last '?', while quoted text such as
  // ':x' is kept.
  const auto p = data::toPositional("-- :ignored\nselect ':x' , :a, :b, :a /* :c */");
  EXPECT_EQ(p.sql, " \nselect ':x' , ?, ?, ?  ");
  EXPECT_EQ(p.parameterOrder, (Names{"a", "b", "a"}));
}

// With a WHERE already present, the old condition is bracketed and the new one follows on a line
// starting "AND". Without one, "WHERE cond" goes on a new line before ORDER BY, or before GROUP
// BY, or at the end. A trailing ';' is dropped.
TEST(AddCondition, JoinsAnExistingWhereOrAddsOneBeforeOrderBy) {
  struct Case {
    const char* sql;
    const char* expected;
  } cases[] = {
      {"select * from payment AS P\nwhere ((P.lcode - 100) < 100)\nAND P.montid = "
       ":montid\nORDER BY P.montid,P.lcode",
       "select * from payment AS P\nwhere (((P.lcode - 100) < 100)\nAND P.montid = :montid)\nAND "
       "P.code = :code\nORDER BY P.montid,P.lcode"},
      {"select * from t", "select * from t\nWHERE P.code = :code"},
      {"select * from t order by x;", "select * from t\nWHERE P.code = :code\norder by x"},
      // An OR keeps its meaning: the old condition is bracketed.
      {"select * from t where a=1 or b=2",
       "select * from t where (a=1 or b=2)\nAND P.code = :code"},
      // WHERE and ORDER BY inside brackets or quotes belong to the inner statement.
      {"select (select max(x) from u where u.y = 1 order by 1) from t where 'order by' = s "
       "group by k",
       "select (select max(x) from u where u.y = 1 order by 1) from t where ('order by' = "
       "s)\nAND P.code = :code\ngroup by k"},
  };
  for (const auto& c : cases) EXPECT_EQ(data::addCondition(c.sql, "P.code = :code"), c.expected);
}

TEST(AddCondition, FirstTableAliasQualifiesTheDetailField) {
  // Returns the alias that follows the first table after FROM, with or without AS. With no alias
  // it returns the table name itself, stopping before WHERE.
  EXPECT_EQ(data::firstTableAlias("select P.* from payment AS P left join x"), "P");
  EXPECT_EQ(data::firstTableAlias("SELECT E.*,T.tname FROM  employees E LEFT OUTER JOIN"), "E");
  EXPECT_EQ(data::firstTableAlias("select * from datalist"), "datalist");
  EXPECT_EQ(data::firstTableAlias("select * from datalist where a=1"), "datalist");
}

// Names match without regard to case. A reset keeps the value of each name that stays and forgets
// the names it drops, so setting "code" afterwards throws.
TEST(Parameters, KeepValuesOfKeptNamesAndRefuseUnknownNames) {
  data::Parameters params;
  params.reset({"montid", "code"});
  EXPECT_TRUE(params.value("MONTID").isNull());
  params.setValue("Montid", "202207");
  params.reset({"montid"});
  EXPECT_EQ(params.value("montid"), data::Value("202207"));
  EXPECT_THROW(params.setValue("code", "x"), data::DataError);
}

// Table and column names are checked before any SQL is built, so a ';', a space or a comment mark
// in either throws DataError.
TEST(WriteGenerator, RefusesNamesThatAreNotPlainIdentifiers) {
  data::UpdateSpec spec{"payment", {"id"}, {"money"}, true, false};
  EXPECT_THROW(data::generateInsert(spec, {{"money; drop table x", data::Value(1)}}),
               data::DataError);
  spec.table = "payment where 1=1 --";
  EXPECT_THROW(data::generateDelete(spec, {{"id", data::Value(1)}}), data::DataError);
}

TEST(WriteGenerator, BindsEveryValueAndSkipsTheIdentityKey) {
  const data::UpdateSpec spec{"payment", {"id"}, {"montid", "money", "id"}, true, false};
  // The insert leaves out the null money and the key id. The hostile-looking text travels only as
  // a bound value, never in the SQL.
  const auto insert = data::generateInsert(
      spec, {{"montid", data::Value("'; --")}, {"money", data::Value()}, {"id", data::Value(7)}});
  EXPECT_EQ(insert.sql, "INSERT INTO payment (montid) VALUES (?)");
  ASSERT_EQ(insert.params.size(), 1u);
  EXPECT_EQ(insert.params[0], data::Value("'; --"));
  const auto update =
      data::generateUpdate(spec, {{"money", data::Value(5)}}, {{"id", data::Value(9)}});
  EXPECT_EQ(update.sql, "UPDATE payment SET money = ? WHERE id = ?");
  // An update with no changed fields yields empty SQL.
  EXPECT_TRUE(data::generateUpdate(spec, {}, {{"id", data::Value(9)}}).sql.empty());
}

TEST(WriteGenerator, FindsTheRowOnlyWhileItHoldsTheValuesItWasReadWith) {
  const data::UpdateSpec spec{"payment", {"id"}, {"lcode", "money"}, true, false};
  const std::vector<data::NamedValue> asRead{{"lcode", data::Value("101")},
                                             {"money", data::Value()}};
  // The values as read are added after the key. A non-null value becomes "= ?" and is bound, while
  // a null becomes "IS NULL" with nothing bound. Bindings run SET values, then keys, then read
  // values: 5, 9, "101".
  const auto update =
      data::generateUpdate(spec, {{"money", data::Value(5)}}, {{"id", data::Value(9)}}, asRead);
  EXPECT_EQ(update.sql,
            "UPDATE payment SET money = ? WHERE id = ? AND lcode = ? AND money IS NULL");
  EXPECT_EQ(update.params,
            (std::vector<data::Value>{data::Value(5), data::Value(9), data::Value("101")}));
  const auto remove = data::generateDelete(spec, {{"id", data::Value(9)}}, asRead);
  EXPECT_EQ(remove.sql, "DELETE FROM payment WHERE id = ? AND lcode = ? AND money IS NULL");
  EXPECT_EQ(remove.params, (std::vector<data::Value>{data::Value(9), data::Value("101")}));
}

}  // namespace
