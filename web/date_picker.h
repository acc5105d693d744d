#pragma once

#include <string>

#include "data/value.h"
#include "web/component.h"
#include "web/events.h"

namespace web {

// A date box with a calendar; shows its date with a picture such as
// "MM/yyyy" (month and year only).
class DateTimePicker : public Component {
 public:
  explicit DateTimePicker(std::string name);

  void setDate(const data::DateTime& date);
  const data::DateTime& date() const { return date_; }
  void setDateFormat(const std::string& pattern);

  // Called after the user picked another date.
  NotifyEvent OnChange;

  // Takes a date as if the user had picked it.
  void pick(const data::DateTime& date);
  void handleEvent(const std::string& event, const Json& args) override;

 private:
  void publish(bool fromClient);
  data::DateTime date_;
  std::string format_ = "dd/MM/yyyy";
};

}  // namespace web
