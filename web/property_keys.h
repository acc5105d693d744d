#pragma once

#include <array>
#include <string>
#include <string_view>

namespace web {

// Every property a component sends to the browser, named once. The browser
// client (web/client) reads each of them and no other; a test compares this
// list with what the client reads.
inline constexpr auto kPropertyKeys = std::to_array<std::string_view>(
    {// every component
     "left", "top", "width", "height", "align", "visible", "enabled", "font", "color", "hint",
     "tabOrder",
     // forms
     "caption", "clientWidth", "clientHeight", "position", "keys",
     // panels, buttons, pages
     "border", "icon", "default", "active", "tabVisible",
     // edit boxes and data-aware boxes
     "text", "passwordChar", "readOnly", "clearButton", "changeDelay", "emptyText",
     // pictures, frames, month picker
     "src", "stretch", "center", "transparent", "url", "date", "format",
     // grids
     "columns", "rowNumbers", "indicator", "rowSelect", "columnResize", "rowLines", "columnLines",
     "multiSort", "clearFilters", "loadMask", "editing", "rowEditor", "summary",
     // navigators, look-up boxes
     "buttons", "grid", "items", "key", "anyMatch"});

// A property key from kPropertyKeys, checked when the program is compiled:
// a key missing from the list does not compile.
class PropKey {
 public:
  // NOLINTNEXTLINE(google-explicit-constructor): written as a plain literal.
  consteval PropKey(const char* key) : key_(key) {
    bool listed = false;
    for (std::string_view k : kPropertyKeys) listed = listed || k == key_;
    if (!listed) throw "property key missing from web::kPropertyKeys";
  }
  std::string_view view() const { return key_; }
  std::string str() const { return std::string(key_); }

 private:
  std::string_view key_;
};

}  // namespace web
