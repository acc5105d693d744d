/*
 * Rewrites SQL text by position without parsing it. splitStatement walks a statement once and
 * labels each piece as code, quoted text, comment or ":name" parameter, and each public function
 * consumes those pieces differently. addCondition and firstTableAlias first strip comments, then
 * build an upper-case mask with quoted text blanked, so that findTopLevel can search for keywords
 * and count brackets at the same offsets as the real text. Nothing here checks that the SQL is
 * valid; an unclosed quote or block comment simply runs to the end of the text.
 */
#include "data/sql_statement.h"

#include <cctype>

#include "data/parameters.h"

namespace data {
namespace {

enum class Segment { Code, Quoted, Comment, Parameter };

// Bytes of 0x80 and above count as name characters, so a name written in UTF-8 letters stays one
// parameter or one word.
bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Walks a statement and hands each piece to `emit` with its kind. A parameter
// piece is the name without its colon.
template <typename Emit>
void splitStatement(std::string_view sql, Emit emit) {
  size_t i = 0;
  // Start of the code run not yet emitted. Code is emitted only when a non-code piece or the end
  // is reached, so neighbouring code characters come out as one piece.
  size_t codeStart = 0;
  auto flushCode = [&](size_t end) {
    if (end > codeStart) emit(Segment::Code, sql.substr(codeStart, end - codeStart));
  };
  while (i < sql.size()) {
    const char c = sql[i];
    const char n = i + 1 < sql.size() ? sql[i + 1] : '\0';
    size_t end = i;
    Segment kind = Segment::Code;
    if (c == '\'' || c == '"' || c == '[' || c == '`') {
      // A '[' identifier closes with ']' and has no doubling rule; the other three quote
      // characters close with themselves, so 'it''s' stays one Quoted piece.
      const char close = c == '[' ? ']' : c;
      end = i + 1;
      while (end < sql.size()) {
        if (sql[end] == close) {
          // A doubled closing quote stands for the character itself.
          if (end + 1 < sql.size() && sql[end + 1] == close && close != ']') {
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        ++end;
      }
      kind = Segment::Quoted;
    } else if (c == '-' && n == '-') {
      // The piece ends before the '\n', so the line break stays in the following code.
      end = sql.find('\n', i);
      if (end == std::string_view::npos) end = sql.size();
      kind = Segment::Comment;
    } else if (c == '/' && n == '*') {
      end = sql.find("*/", i + 2);
      end = end == std::string_view::npos ? sql.size() : end + 2;
      kind = Segment::Comment;
    } else if (c == ':' && n == ':') {
      // Skipping both colons keeps a cast such as x::int from reading as a parameter. The
      // previous-character check below also keeps the third colon of ":::name" from starting one.
      i += 2;
      continue;
    } else if (c == ':' && isNameChar(n) && (i == 0 || sql[i - 1] != ':')) {
      end = i + 1;
      while (end < sql.size() && isNameChar(sql[end])) ++end;
      // For "id = :id" this emits Code "id = " and then Parameter "id".
      flushCode(i);
      emit(Segment::Parameter, sql.substr(i + 1, end - i - 1));
      i = codeStart = end;
      continue;
    } else {
      ++i;
      continue;
    }
    flushCode(i);
    emit(kind, sql.substr(i, end - i));
    i = codeStart = end;
  }
  flushCode(sql.size());
}

// The statement without comments; a line comment keeps its line break.
std::string stripComments(std::string_view sql) {
  std::string out;
  splitStatement(sql, [&](Segment kind, std::string_view text) {
    if (kind == Segment::Parameter) {
      out += ':';
      out += text;
    } else if (kind == Segment::Comment) {
      out += ' ';
    } else {
      out += text;
    }
  });
  return out;
}

// The statement with quoted text blanked out, so that keywords and brackets
// can be found by position.
std::string codeMask(std::string_view sql) {
  std::string out;
  splitStatement(sql, [&](Segment kind, std::string_view text) {
    if (kind == Segment::Code) {
      out += text;
    } else if (kind == Segment::Parameter) {
      out += ':';
      out += text;
    } else {
      // Blanks of the same length keep every mask offset equal to the offset in the input, which
      // addCondition relies on when it cuts the text at positions found in the mask.
      out.append(text.size(), ' ');
    }
  });
  // Upper case makes the keyword search case-insensitive.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Positions of a keyword (words separated by any blanks) in the outer
// statement, outside brackets; npos when absent. `end` receives its end.
size_t findTopLevel(const std::string& mask, std::string_view first, std::string_view second,
                    size_t from, size_t* end = nullptr) {
  int depth = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    const char c = mask[i];
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // Depth is updated before this check, so keywords inside any bracket, such as a subquery's
    // WHERE, are skipped.
    if (i < from || depth != 0) continue;
    if (mask.compare(i, first.size(), first) != 0) continue;
    // Word boundaries on both sides, so "XWHERE" and "WHEREVER" do not match.
    if (i > 0 && isNameChar(mask[i - 1])) continue;
    size_t j = i + first.size();
    if (j < mask.size() && isNameChar(mask[j])) continue;
    if (!second.empty()) {
      size_t k = j;
      while (k < mask.size() && std::isspace(static_cast<unsigned char>(mask[k]))) ++k;
      // At least one blank is required between the words: "ORDER\n BY" matches, "ORDERBY" does
      // not.
      if (k == j || mask.compare(k, second.size(), second) != 0) continue;
      j = k + second.size();
      if (j < mask.size() && isNameChar(mask[j])) continue;
    }
    if (end) *end = j;
    return i;
  }
  return std::string::npos;
}

std::string_view trimmedView(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  // Trailing semicolons go too, so that nothing is appended after a statement terminator.
  while (!s.empty() && (std::isspace(static_cast<unsigned char>(s.back())) || s.back() == ';'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  return out;
}

std::vector<std::string> scanParameterNames(std::string_view sql) {
  std::vector<std::string> names;
  splitStatement(sql, [&](Segment kind, std::string_view text) {
    if (kind != Segment::Parameter) return;
    for (const auto& known : names)
      if (sameName(known, text)) return;
    names.emplace_back(text);
  });
  return names;
}

PositionalStatement toPositional(std::string_view sql) {
  PositionalStatement out;
  splitStatement(sql, [&](Segment kind, std::string_view text) {
    switch (kind) {
      case Segment::Parameter:
        out.sql += '?';
        out.parameterOrder.emplace_back(text);
        break;
      case Segment::Comment:
        out.sql += ' ';
        break;
      default:
        out.sql += text;
    }
  });
  return out;
}

std::string addCondition(std::string_view original, std::string_view condition) {
  // The result is built from the comment-free text, so the original's comments are lost.
  const std::string sql(trimmedView(stripComments(original)));
  const std::string mask = codeMask(sql);
  size_t whereEnd = 0;
  const size_t where = findTopLevel(mask, "WHERE", "", 0, &whereEnd);
  // The clauses that follow WHERE are searched for only after its end.
  const size_t searchFrom = where == std::string::npos ? 0 : whereEnd;
  size_t tail = sql.size();
  for (auto [a, b] : {std::pair<std::string_view, std::string_view>{"GROUP", "BY"},
                      {"HAVING", ""},
                      {"ORDER", "BY"}}) {
    const size_t at = findTopLevel(mask, a, b, searchFrom);
    if (at != std::string::npos && at < tail) tail = at;
  }
  const std::string head = sql.substr(0, where == std::string::npos ? tail : whereEnd);
  const std::string rest = tail < sql.size() ? "\n" + sql.substr(tail) : "";
  if (where == std::string::npos) {
    // "SELECT * FROM t ORDER BY c" with "d = :d" gives "SELECT * FROM t\nWHERE d = :d\nORDER BY
    // c".
    return std::string(trimmedView(head)) + "\nWHERE " + std::string(condition) + rest;
  }
  const std::string_view body =
      trimmedView(std::string_view(sql).substr(whereEnd, tail - whereEnd));
  // "SELECT * FROM t WHERE a=1 OR b=2 ORDER BY c" gives "SELECT * FROM t WHERE (a=1 OR b=2)\nAND d
  // = :d\nORDER BY c"; the brackets stop the old OR from taking in the new condition.
  return head + " (" + std::string(body) + ")\nAND " + std::string(condition) + rest;
}

std::string firstTableAlias(std::string_view sql) {
  const std::string text = stripComments(sql);
  const std::string mask = codeMask(text);
  size_t pos = 0;
  if (findTopLevel(mask, "FROM", "", 0, &pos) == std::string::npos) return {};
  auto skipBlanks = [&] {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  };
  auto readName = [&]() -> std::string {
    skipBlanks();
    const size_t start = pos;
    // Dots, brackets and double quotes are taken as part of the name, so "main.t" reads as one
    // name. A '(' stops the read at once, so a subquery yields an empty name.
    while (pos < text.size() && (isNameChar(text[pos]) || text[pos] == '.' || text[pos] == '[' ||
                                 text[pos] == ']' || text[pos] == '"'))
      ++pos;
    return text.substr(start, pos - start);
  };
  std::string table = readName();
  if (table.empty() || table.front() == '(') return {};
  std::string alias = readName();
  std::string upper = alias;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "AS") alias = readName(), upper.clear();
  static const char* const kKeywords[] = {"WHERE", "LEFT",   "RIGHT", "INNER", "JOIN",
                                          "ON",    "ORDER",  "GROUP", "CROSS", "FULL",
                                          "OUTER", "HAVING", "UNION", "WITH"};
  // A keyword in the alias position means there is no alias: "FROM orders WHERE" gives "orders",
  // "FROM orders o JOIN" gives "o".
  for (const char* keyword : kKeywords)
    if (sameName(alias, keyword)) alias.clear();
  return alias.empty() ? table : alias;
}

bool isPlainIdentifier(std::string_view name) {
  // Stricter than isNameChar: bytes of 0x80 and above and a leading digit are refused.
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

}  // namespace data
