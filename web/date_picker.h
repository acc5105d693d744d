#pragma once

#include <optional>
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
  // Called when the user presses Enter in the box, after the typed date (if
  // any) was taken; not called when it was refused.
  NotifyEvent OnEnter;

  // Takes a date as if the user had picked it.
  void pick(const data::DateTime& date);
  // Takes text typed in the box's picture as if the user had typed it: a date
  // that does not exist (month 13, 31/02) is refused with a message and the
  // box shows its last date again. Whether the text was taken.
  bool type(const std::string& text);
  void handleEvent(const std::string& event, const Json& args) override;

 protected:
  void sync() override;

 private:
  // The date as the box shows it, in its picture and its session's settings.
  std::string shownText() const;
  void publish(bool fromClient);
  void refuseTyped(const std::string& text);
  data::DateTime date_;
  std::string format_ = "dd/MM/yyyy";
};

}  // namespace web
