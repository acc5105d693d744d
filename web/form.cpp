/*
 * Turns a form's keydown events into OnKeyDown calls and tells the browser, through the rendered
 * props, whether anyone listens.
 */
#include "web/form.h"

namespace web {

Form::Form(std::string name) : Component(std::move(name), "form") {}

void Form::setClientSize(int width, int height) {
  setProp("clientWidth", width);
  setProp("clientHeight", height);
}

void Form::pressKey(int key, ShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void Form::handleEvent(const std::string& event, const Json& args) {
  // Only a keydown with an integer key reaches the handler; modifier flags that are missing count
  // as not held.
  if (event != "keydown" || !args.contains("key") || !args["key"].is_number_integer()) return;
  ShiftState shift;
  shift.shift = args.value("shift", false);
  shift.ctrl = args.value("ctrl", false);
  shift.alt = args.value("alt", false);
  pressKey(args["key"].get<int>(), shift);
}

void Form::renderExtra(Json& node) const {
  // The browser reports keys only to forms that listen for them.
  node["p"]["keys"] = static_cast<bool>(OnKeyDown);
}

}  // namespace web
