#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/value.h"

namespace report {

// Text that cannot be read as an expression; what() shows where.
class ExpressionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One node of a parsed expression.
struct Expr {
  enum class Kind { Field, Name, Number, Sum, Add, Subtract };
  Kind kind = Kind::Name;
  std::string dataSet;          // Field
  std::string name;             // Field: the field; Name: the identifier; Sum: the band
  data::Value number;           // Number
  std::unique_ptr<Expr> left;   // Sum: the summed expression; Add, Subtract
  std::unique_ptr<Expr> right;  // Add, Subtract
};

// What evaluation asks of the engine.
class ExpressionContext {
 public:
  virtual ~ExpressionContext() = default;
  virtual data::Value field(const std::string& dataSet, const std::string& field) = 0;
  virtual data::Value name(const std::string& identifier) = 0;
  virtual data::Value sum(const Expr& node) = 0;
};

// Parses one expression, the text between square brackets.
std::unique_ptr<Expr> parseExpression(std::string_view text);

// Evaluates an expression; sums and differences of numbers keep exact
// currency when either side is currency, and null counts as 0.
data::Value evaluate(const Expr& expr, ExpressionContext& context);

// Adds or subtracts two values under the rules of evaluate().
data::Value arithmetic(Expr::Kind op, const data::Value& a, const data::Value& b);

// A text object's content split into literal text and bracketed expressions.
struct TextTemplate {
  struct Segment {
    std::string literal;
    std::unique_ptr<Expr> expr;  // set for a bracketed part
  };
  std::vector<Segment> segments;

  // True when the text holds no expression, so it prints the same every time.
  bool isFixed() const;
};

// Splits text at its square brackets and parses each bracketed part.
TextTemplate parseTextTemplate(std::string_view text);

// Calls visit for every Sum node of an expression tree.
template <class Visit>
void forEachSum(const Expr& expr, Visit&& visit) {
  if (expr.kind == Expr::Kind::Sum) visit(expr);
  if (expr.left) forEachSum(*expr.left, visit);
  if (expr.right) forEachSum(*expr.right, visit);
}

}  // namespace report
