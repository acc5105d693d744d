#pragma once

#include <string>

#include "web/component.h"
#include "web/events.h"

namespace web {

// A one-line text box. The browser reports typed text after the change delay.
class Edit : public Component {
 public:
  explicit Edit(std::string name);

  void setText(const std::string& text) { setProp("text", text); }
  std::string text() const { return propText("text"); }
  // A character shown instead of each typed one ("*" for a password).
  void setPasswordChar(const std::string& ch) { setProp("passwordChar", ch); }
  void setReadOnly(bool on) { setProp("readOnly", on); }
  bool readOnly() const { return propBool("readOnly", false); }
  void setClearButton(bool on) { setProp("clearButton", on); }
  // Milliseconds the browser waits after the last key before reporting.
  void setChangeDelay(int ms) { setProp("changeDelay", ms); }
  void setEmptyText(const std::string& text) { setProp("emptyText", text); }

  // Called after the text changed by typing (not when code sets it).
  NotifyEvent OnChange;

  // Takes text as if the user had typed it; read-only boxes refuse it.
  void type(const std::string& text);
  void handleEvent(const std::string& event, const Json& args) override;
};

}  // namespace web
