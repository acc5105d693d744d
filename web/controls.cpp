/*
 * Labels and buttons store their caption as a property when constructed; a button turns the
 * browser's "click" event into its OnClick handler.
 */
#include "web/controls.h"

namespace web {

Label::Label(std::string name, std::string caption) : Component(std::move(name), "label") {
  setCaption(caption);
}

Button::Button(std::string name, std::string caption)
    : Button(std::move(name), caption, "button") {}

Button::Button(std::string name, std::string caption, std::string kind)
    : Component(std::move(name), std::move(kind)) {
  setCaption(caption);
}

void Button::click() {
  // Without a handler, a click does nothing.
  if (OnClick) OnClick(this);
}

void Button::handleEvent(const std::string& event, const Json&) {
  if (event == "click") click();
}

}  // namespace web
