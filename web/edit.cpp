/*
 * Turns the browser's change reports into typed text, which read-only boxes refuse, and then
 * raises OnChange.
 */
#include "web/edit.h"

namespace web {

Edit::Edit(std::string name) : Component(std::move(name), "edit") {
  setText("");
}

void Edit::type(const std::string& text) {
  if (readOnly()) return;
  setPropFromClient("text", text);
  if (OnChange) OnChange(this);
}

void Edit::handleEvent(const std::string& event, const Json& args) {
  // Events without a string text are ignored.
  if (event == "change" && args.contains("text") && args["text"].is_string()) {
    type(args["text"].get<std::string>());
  }
}

}  // namespace web
