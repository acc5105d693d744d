#include "web/date_picker.h"

#include "data/format.h"

namespace web {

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
  setProp("text", data::formatDateTime(format_, date_));
  if (OnChange) OnChange(this);
}

void DateTimePicker::publish(bool fromClient) {
  const std::string iso = date_.toIsoString().substr(0, 10);
  if (fromClient) {
    setPropFromClient("date", iso);
  } else {
    setProp("date", iso);
  }
  setProp("text", data::formatDateTime(format_, date_));
}

void DateTimePicker::handleEvent(const std::string& event, const Json& args) {
  if (event != "change" || !args.contains("date") || !args["date"].is_string()) return;
  auto parsed = data::DateTime::parse(args["date"].get<std::string>());
  if (parsed) pick(*parsed);
}

}  // namespace web
