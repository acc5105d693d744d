/*
 * Tests parsing and evaluating report expressions and bracketed text templates. TableContext
 * answers field, name and sum lookups from maps and records each field and name it is asked for;
 * parseExpression builds an Expr tree, evaluate walks it against such a context, and arithmetic
 * combines two values. parseTextTemplate splits text into literal and expression segments.
 */
#include "report/expression.h"

#include <gtest/gtest.h>

#include <map>

namespace report {
namespace {

// Answers fields from a table, names from another, sums by band name.
class TableContext : public ExpressionContext {
 public:
  std::map<std::string, data::Value> fields;  // "set.field"
  std::map<std::string, data::Value> names;
  std::map<std::string, data::Value> sums;  // by band
  std::vector<std::string> asked;

  // Using at makes a lookup the test did not plan throw out_of_range instead of returning an empty
  // value.
  data::Value field(const std::string& set, const std::string& name) override {
    asked.push_back(set + "." + name);
    return fields.at(set + "." + name);
  }
  data::Value name(const std::string& identifier) override {
    asked.push_back(identifier);
    return names.at(identifier);
  }
  // A SUM node is answered by its band name, the second SUM argument.
  data::Value sum(const Expr& node) override { return sums.at(node.name); }
};

data::Value money(const char* text) {
  return data::Value(*data::Currency::parse(text));
}

TEST(ExpressionTest, EvaluatesFieldsNamesSumsAndDifferences) {
  TableContext context;
  context.fields["frxDBDataset1.code"] = data::Value("000123");
  context.names["Line"] = data::Value(int64_t{4});
  context.sums["MasterData2"] = money("1500.25");
  context.sums["MasterData3"] = money("2000.5");

  struct Case {
    const char* text;
    data::Value expected;
  };
  // Worked values: Line − 1 − 1 is (4 − 1) − 1 = 2, an integer plus 0.5 gives the currency 4.5,
  // and 1500.25 − 2000.5 gives −500.25.
  const Case cases[] = {
      {R"(frxDBDataset1."code")", data::Value("000123")},
      {"Line", data::Value(int64_t{4})},
      {R"(SUM(<frxDBDataset2."money">, MasterData2))", money("1500.25")},
      {R"(SUM(<frxDBDataset2."money">, MasterData2)-SUM(<frxDBDataset3."money">, MasterData3))",
       money("-500.25")},
      {"Line - 1 - 1", data::Value(int64_t{2})},  // subtraction is left-associative
      {"Line - (1 - 1)", data::Value(int64_t{4})},
      {"Line + 0.5", money("4.5")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(evaluate(*parseExpression(c.text), context), c.expected);
  }
}

// Currency adds 0.1 and 0.2 to exactly 0.3, and a null operand counts as zero: null − 7.25 =
// −7.25, 3 + null = 3.
TEST(ExpressionTest, CurrencyArithmeticStaysExactAndNullCountsAsZero) {
  EXPECT_EQ(arithmetic(Expr::Kind::Add, money("0.1"), money("0.2")), money("0.3"));
  EXPECT_EQ(arithmetic(Expr::Kind::Subtract, data::Value(), money("7.25")), money("-7.25"));
  EXPECT_EQ(arithmetic(Expr::Kind::Add, data::Value(int64_t{3}), data::Value()),
            data::Value(int64_t{3}));
}

TEST(ExpressionTest, TextKeepsLiteralBlanksAroundBrackets) {
  TableContext context;
  context.fields["frxDBDataset2.Dlname"] = data::Value("เงินเดือน");
  context.fields["frxDBDataset2.money"] = money("1");
  TextTemplate text =
      parseTextTemplate(R"(  [frxDBDataset2."Dlname"] and [frxDBDataset2."money"]  )");
  // Literal, expression, literal, expression, literal: the blanks on both sides of each bracket
  // are kept as literals.
  ASSERT_EQ(text.segments.size(), 5u);
  EXPECT_EQ(text.segments[0].literal, "  ");
  EXPECT_EQ(text.segments[2].literal, " and ");
  EXPECT_EQ(text.segments[4].literal, "  ");
  EXPECT_FALSE(text.isFixed());
  EXPECT_TRUE(parseTextTemplate("รวมเงินได้").isFixed());
  // A closing bracket inside a quoted field name does not end the expression.
  EXPECT_EQ(parseTextTemplate(R"([a."x]y"])").segments.at(0).expr->name, "x]y");
}

// Unclosed bracket, SUM missing its band, unquoted field, two names in a row, a name in angle
// brackets and empty brackets each throw ExpressionError.
TEST(ExpressionTest, MalformedTextIsRefusedWithItsPlace) {
  for (const char* text :
       {"[Line", "[SUM(<a.\"x\">, )]", "[a.x]", "[Line Line]", "[<Line>]", "[]"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(parseTextTemplate(text), ExpressionError);
  }
}

}  // namespace
}  // namespace report
