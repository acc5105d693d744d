/*
 * Maps declared type text to a field type and size by lowercasing it and testing substrings and
 * prefixes in order; the first match wins.
 */
#include "data/provider.h"

#include <cctype>

namespace data {

ColumnInfo columnFromDeclaredType(std::string name, std::string_view declaredType) {
  ColumnInfo info{std::move(name), FieldType::Unknown, 0};
  std::string decl(declaredType);
  for (char& c : decl) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto has = [&](std::string_view word) { return decl.find(word) != std::string::npos; };
  const auto starts = [&](std::string_view word) { return decl.rfind(word, 0) == 0; };
  if (decl.empty()) return info;
  // Money comes first so "smallmoney" is Currency; datetime and timestamp precede the date prefix
  // so "datetime" never reads as Date.
  if (has("money")) {
    info.type = FieldType::Currency;
  } else if (starts("bit") || starts("bool")) {
    info.type = FieldType::Boolean;
  } else if (has("datetime") || has("timestamp")) {
    info.type = FieldType::DateTime;
  } else if (starts("date")) {
    info.type = FieldType::Date;
  } else if (has("char") || has("text") || has("clob") || starts("string")) {
    info.type = FieldType::Text;
    const size_t open = decl.find('(');
    if (open != std::string::npos) {
      try {
        // stoi stops at the first non-digit: "nvarchar(50)" gives 50, while "varchar(max)" throws
        // and leaves 0.
        info.size = std::stoi(decl.substr(open + 1));
      } catch (const std::exception&) {
        info.size = 0;  // "max" and the like: no fixed size
      }
    }
  } else if (has("int")) {
    info.type = FieldType::Integer;
  } else if (has("real") || has("floa") || has("doub")) {
    info.type = FieldType::Float;
  } else if (has("decimal") || has("numeric")) {
    // Four decimals or fewer fit the exact type.
    const size_t comma = decl.find(',');
    int scale = 0;
    // "decimal(18,2)" gives scale 2, hence Currency; "numeric(18,6)" gives 6, hence Float; no
    // comma means scale 0.
    if (comma != std::string::npos) scale = std::atoi(decl.c_str() + comma + 1);
    info.type = scale <= 4 ? FieldType::Currency : FieldType::Float;
  }
  return info;
}

}  // namespace data
