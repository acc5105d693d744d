#include "web/date_picker.h"

#include <cctype>
#include <string_view>
#include <vector>

#include "data/format.h"
#include "web/message_box.h"

namespace web {
namespace {

constexpr const char* kBadMonth = "เดือนไม่ถูกต้อง กรุณาพิมพ์เดือน 01 ถึง 12 ตามด้วยปี ค.ศ. 4 หลัก เช่น 07/2022";
constexpr const char* kBadDate = "วันที่ไม่ถูกต้อง กรุณาพิมพ์เป็น วัน/เดือน/ปี ค.ศ. เช่น 01/07/2022";

// The years a pay month can fall in (Gregorian): a Buddhist-era year such as
// 2565 typed by habit is refused rather than read as a month 543 years ahead.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2399;

// The numbers of text such as " 07/2022 ", split at '/'; nullopt when it
// holds anything else.
std::optional<std::vector<int>> numbersOf(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  std::vector<int> numbers;
  std::string_view rest = text;
  while (true) {
    const size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part.size() > 4) return std::nullopt;
    int value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    numbers.push_back(value);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return numbers;
}

// The date the text names in the picture: "MM/yyyy" for a month box (its
// first day), else "dd/MM/yyyy"; nullopt for a date that does not exist.
std::optional<data::DateTime> typedDate(const std::string& text, bool monthOnly) {
  const auto numbers = numbersOf(text);
  if (!numbers || numbers->size() != (monthOnly ? 2u : 3u)) return std::nullopt;
  const int day = monthOnly ? 1 : (*numbers)[0];
  const int month = (*numbers)[numbers->size() - 2];
  const int year = numbers->back();
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12) return std::nullopt;
  const data::DateTime date = data::DateTime::date(year, month, day);
  if (!date.valid()) return std::nullopt;
  return date;
}

}  // namespace

DateTimePicker::DateTimePicker(std::string name)
    : Component(std::move(name), "datepicker"), date_(data::DateTime::now()) {
  date_.hour = date_.minute = date_.second = date_.millisecond = 0;
  setProp("format", format_);
  publish(false);
}

void DateTimePicker::setDate(const data::DateTime& date) {
  date_ = date;
  publish(false);
}

void DateTimePicker::setDateFormat(const std::string& pattern) {
  format_ = pattern;
  setProp("format", pattern);
  publish(false);
}

void DateTimePicker::pick(const data::DateTime& date) {
  if (!date.valid()) return;
  date_ = date;
  publish(true);
  // The shown text may differ from what the browser had (another day of the
  // same month shows the same text), so it is always sent back.
  setProp("text", shownText());
  if (OnChange) OnChange(this);
}

bool DateTimePicker::type(const std::string& text) {
  const bool monthOnly = format_.find('d') == std::string::npos;
  const auto date = typedDate(text, monthOnly);
  if (!date) {
    refuseTyped(text);
    return false;
  }
  if (data::formatDateTime(format_, *date, formatSettings()) != shownText()) pick(*date);
  return true;
}

void DateTimePicker::refuseTyped(const std::string& text) {
  // The box holds the typed text: it is recorded as the browser's, so that
  // the last date's text differs from it and is sent back.
  setPropFromClient("text", text);
  setProp("text", shownText());
  MessageDlg(format_.find('d') == std::string::npos ? kBadMonth : kBadDate, mtWarning, {mbOK});
}

void DateTimePicker::publish(bool fromClient) {
  const std::string iso = date_.toIsoString().substr(0, 10);
  if (fromClient) {
    setPropFromClient("date", iso);
  } else {
    setProp("date", iso);
  }
  setProp("text", shownText());
}

std::string DateTimePicker::shownText() const {
  return data::formatDateTime(format_, date_, formatSettings());
}

void DateTimePicker::sync() {
  // Made before its form was shown, the box wrote its text with the default
  // settings; the session's own may name the months otherwise.
  setProp("text", shownText());
}

void DateTimePicker::handleEvent(const std::string& event, const Json& args) {
  const bool typed = args.contains("text") && args["text"].is_string();
  if (event == "enter") {
    if (typed && !type(args["text"].get<std::string>())) return;
    if (OnEnter) OnEnter(this);
    return;
  }
  if (event != "change") return;
  if (typed) {
    type(args["text"].get<std::string>());
    return;
  }
  if (!args.contains("date") || !args["date"].is_string()) return;
  const std::string iso = args["date"].get<std::string>();
  auto parsed = data::DateTime::parse(iso);
  if (parsed && parsed->valid()) {
    pick(*parsed);
  } else {
    refuseTyped(iso);
  }
}

}  // namespace web
