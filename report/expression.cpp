/*
 * Turns a text object's content into literal pieces and parsed expression trees, and evaluates
 * those trees against a context the engine supplies. parseTextTemplate finds each bracketed part
 * and hands it to parseExpression, whose Parser builds Expr nodes by recursive descent. evaluate
 * walks a tree and passes fields, names and SUM nodes to the ExpressionContext. It combines the
 * two sides of + and - with arithmetic. A parse failure throws ExpressionError, which carries the
 * 1-based position and the whole text.
 */
#include "report/expression.h"

#include <cctype>

namespace report {
namespace {

// A recursive-descent reader of the small expression language:
//   expr  := term (('+' | '-') term)*
//   term  := SUM '(' expr ',' ident ')' | '<' field '>' | field | ident | number | '(' expr ')'
//   field := ident '.' '"' text '"'
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // Anything left after a complete sum is an error: "1 2" reads the 1, stops at the blank and
  // reports unexpected text at 3 rather than dropping the 2.
  std::unique_ptr<Expr> parseAll() {
    auto expr = parseSum();
    skipBlanks();
    if (pos_ != text_.size()) error("unexpected text");
    return expr;
  }

 private:
  [[noreturn]] void error(const std::string& what) const {
    throw ExpressionError(what + " at " + std::to_string(pos_ + 1) + " in [" + std::string(text_) +
                          "]");
  }

  void skipBlanks() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }

  bool take(char c) {
    skipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void expect(char c) {
    if (!take(c)) error(std::string("expected '") + c + "'");
  }

  std::string identifier() {
    skipBlanks();
    size_t start = pos_;
    while (pos_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) {
      ++pos_;
    }
    if (start == pos_) error("expected a name");
    return std::string(text_.substr(start, pos_ - start));
  }

  // Each new operator wraps the tree built so far, so a - b + c groups as (a - b) + c.
  std::unique_ptr<Expr> parseSum() {
    auto left = parseTerm();
    for (;;) {
      Expr::Kind kind;
      if (take('+')) {
        kind = Expr::Kind::Add;
      } else if (take('-')) {
        kind = Expr::Kind::Subtract;
      } else {
        return left;
      }
      auto node = std::make_unique<Expr>();
      node->kind = kind;
      node->left = std::move(left);
      node->right = parseTerm();
      left = std::move(node);
    }
  }

  std::unique_ptr<Expr> parseTerm() {
    skipBlanks();
    if (pos_ >= text_.size()) error("expected a value");
    char c = text_[pos_];
    if (take('(')) {
      auto inner = parseSum();
      expect(')');
      return inner;
    }
    // The angle-bracket form accepts only a data field; a bare name such as <Line> is rejected.
    if (take('<')) {
      auto field = parseNameOrField();
      if (field->kind != Expr::Kind::Field) error("expected a data field");
      expect('>');
      return field;
    }
    // A leading digit always means a number, so a name can never start with a digit here.
    if (std::isdigit(static_cast<unsigned char>(c))) return parseNumber();
    auto node = parseNameOrField();
    // SUM becomes a sum only when '(' follows; a bare SUM stays an ordinary name. After the comma
    // comes a plain identifier, the band whose rows feed the total.
    if (node->kind == Expr::Kind::Name && node->name == "SUM" && take('(')) {
      node->kind = Expr::Kind::Sum;
      node->left = parseSum();
      expect(',');
      node->name = identifier();
      expect(')');
    }
    return node;
  }

  std::unique_ptr<Expr> parseNameOrField() {
    auto node = std::make_unique<Expr>();
    node->name = identifier();
    // The dot must follow the name with no blank between. The field name runs to the next double
    // quote, so it may hold spaces but no quote: Orders."Net Total" gives data set Orders and
    // field Net Total.
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (pos_ >= text_.size() || text_[pos_] != '"') error("expected a quoted field name");
      size_t close = text_.find('"', pos_ + 1);
      if (close == std::string_view::npos) error("unclosed field name");
      node->kind = Expr::Kind::Field;
      node->dataSet = std::move(node->name);
      node->name = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
      pos_ = close + 1;
    }
    return node;
  }

  std::unique_ptr<Expr> parseNumber() {
    size_t start = pos_;
    while (pos_ < text_.size() &&
           (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.')) {
      ++pos_;
    }
    std::string_view digits = text_.substr(start, pos_ - start);
    auto node = std::make_unique<Expr>();
    node->kind = Expr::Kind::Number;
    // Digits without a point become an integer; digits with a point go through Currency::parse,
    // and a failed parse throws.
    if (digits.find('.') == std::string_view::npos) {
      node->number = data::Value(static_cast<int64_t>(std::stoll(std::string(digits))));
    } else {
      auto amount = data::Currency::parse(digits);
      if (!amount) error("bad number");
      node->number = data::Value(*amount);
    }
    return node;
  }

  std::string_view text_;
  size_t pos_ = 0;
};

bool isCurrency(const data::Value& v) {
  return v.kind() == data::FieldType::Currency;
}
// Null counts as whole here, so null plus an integer stays an integer.
bool isWhole(const data::Value& v) {
  return v.isNull() || v.kind() == data::FieldType::Integer || v.kind() == data::FieldType::Boolean;
}

}  // namespace

std::unique_ptr<Expr> parseExpression(std::string_view text) {
  return Parser(text).parseAll();
}

// Both sides whole gives an integer. Otherwise, a float on either side with no currency on either
// gives a float. Every other mix goes through Currency, so integer 2 plus currency 1.50 gives
// currency 3.50.
data::Value arithmetic(Expr::Kind op, const data::Value& a, const data::Value& b) {
  const bool subtract = op == Expr::Kind::Subtract;
  if (isWhole(a) && isWhole(b)) {
    return data::Value(subtract ? a.asInteger() - b.asInteger() : a.asInteger() + b.asInteger());
  }
  if (a.kind() == data::FieldType::Float || b.kind() == data::FieldType::Float) {
    if (!isCurrency(a) && !isCurrency(b)) {
      return data::Value(subtract ? a.asFloat() - b.asFloat() : a.asFloat() + b.asFloat());
    }
  }
  data::Currency x = a.asCurrency();
  data::Currency y = b.asCurrency();
  return data::Value(subtract ? x - y : x + y);
}

data::Value evaluate(const Expr& expr, ExpressionContext& context) {
  switch (expr.kind) {
    case Expr::Kind::Field:
      return context.field(expr.dataSet, expr.name);
    case Expr::Kind::Name:
      return context.name(expr.name);
    case Expr::Kind::Number:
      return expr.number;
    case Expr::Kind::Sum:
      return context.sum(expr);
    case Expr::Kind::Add:
    case Expr::Kind::Subtract:
      // The left side is evaluated before the right, as the argument order is unspecified in C++
      // only between the two calls; both results are complete values before arithmetic sees them.
      return arithmetic(expr.kind, evaluate(*expr.left, context), evaluate(*expr.right, context));
  }
  // Reached only for a kind outside the enum, and yields a null value.
  return {};
}

bool TextTemplate::isFixed() const {
  for (const Segment& segment : segments) {
    if (segment.expr) return false;
  }
  return true;
}

// Characters outside brackets gather into one literal segment, and an empty literal never becomes
// a segment. "Total: [x]" gives the literal "Total: " followed by the expression x. A lone ']'
// outside brackets is plain text.
TextTemplate parseTextTemplate(std::string_view text) {
  TextTemplate result;
  std::string literal;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] != '[') {
      literal += text[pos++];
      continue;
    }
    // The closing bracket is the first one outside quotes.
    size_t end = pos + 1;
    bool quoted = false;
    while (end < text.size() && (quoted || text[end] != ']')) {
      // A ']' inside double quotes does not close, so [Orders."a]b"] is one expression.
      if (text[end] == '"') quoted = !quoted;
      ++end;
    }
    if (end >= text.size()) throw ExpressionError("unclosed '[' in \"" + std::string(text) + "\"");
    if (!literal.empty()) result.segments.push_back({std::move(literal), nullptr});
    literal.clear();
    result.segments.push_back({"", parseExpression(text.substr(pos + 1, end - pos - 1))});
    pos = end + 1;
  }
  if (!literal.empty()) result.segments.push_back({std::move(literal), nullptr});
  return result;
}

}  // namespace report
