#include "workspace/line_rules.h"

#include <string>

#include "data/errors.h"
#include "data/query.h"
#include "web/message_box.h"

namespace workspace {

bool isMonthKey(std::string_view text) {
  if (text.size() != 6) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  const int year = std::stoi(std::string(text.substr(0, 4)));
  const int month = (text[4] - '0') * 10 + (text[5] - '0');
  // A Buddhist-era year (2565 for 2022) would file the line under a month
  // no list ever shows.
  return year >= 1900 && year < 2400 && month >= 1 && month <= 12;
}

void refuse(const std::string& message) {
  web::MessageDlg(message, web::mtInformation, {web::mbOK});
  throw data::Abort();
}

int64_t countOf(data::Connection& connection, std::vector<std::string> statement,
                std::initializer_list<std::pair<const char*, data::Value>> params) {
  data::Query query(connection);
  query.setSql(std::move(statement));
  for (const auto& [name, value] : params) query.params().setValue(name, value);
  query.open();
  const int64_t count = query.isEmpty() ? 0 : query.value(0).asInteger();
  query.close();
  return count;
}

}  // namespace workspace
