#pragma once

#include <string>

#include "web/component.h"
#include "web/events.h"
#include "web/message_box.h"

namespace web {

// A window of the session: the root of a component tree. Subclasses build
// their tree in the constructor and put behaviour in named handlers.
class Form : public Component {
 public:
  explicit Form(std::string name);

  void setCaption(const std::string& text) { setProp("caption", text); }
  std::string caption() const { return propText("caption"); }
  void setClientSize(int width, int height);
  // "center" places the window mid-screen, "maximized" fills the page.
  void setPosition(const std::string& position) { setProp("position", position); }

  // Setting a result other than mrNone closes the form after the event.
  void setModalResult(int result) { modalResult_ = result; }
  int modalResult() const { return modalResult_; }

  // Called once after the framework has built and shown the form.
  NotifyEvent OnCreate;
  // Called for key presses that the browser reports for the form.
  KeyEvent OnKeyDown;

  // Presses a key on the form as the browser would report it.
  void pressKey(int key, ShiftState shift = {});
  void handleEvent(const std::string& event, const Json& args) override;

 protected:
  void renderExtra(Json& node) const override;
  const data::FormatSettings* sessionFormatSettings() const override { return formatSettings_; }

 private:
  // The session hands the form its settings when it shows the form.
  friend class Session;
  int modalResult_ = mrNone;
  const data::FormatSettings* formatSettings_ = nullptr;
};

// The first form of every session; closing it with mrOk opens the main form.
class LoginForm : public Form {
 public:
  explicit LoginForm(std::string name) : Form(std::move(name)) {}
};

}  // namespace web
