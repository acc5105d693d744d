/*
 * Shows a field of the current row as display text and writes typed text back through the data
 * source when the box and mayEdit allow it; a box without a field works as a plain edit box.
 */
#include "web/db_edit.h"

namespace web {

DBEdit::DBEdit(std::string name) : Component(std::move(name), "dbedit") {
  setProp("text", "");
}

bool DBEdit::canStore() const {
  return !readOnly_ && !dataField_.empty() && mayEdit(link_.source(), dataField_);
}

void DBEdit::sync() {
  if (link_.take() == 0) return;
  data::Dataset* ds = link_.dataset();
  if (!dataField_.empty()) {
    // A row counts only when the list is open, has a current record and holds the field; otherwise
    // the box shows empty text.
    const bool bound = ds && ds->active() && ds->recNo() > 0 && ds->fieldIndex(dataField_) >= 0;
    setProp("text", bound ? displayText(ds->value(dataField_), formatSettings()) : "");
  }
  setProp("readOnly", !canStore() && !dataField_.empty());
}

void DBEdit::type(const std::string& text) {
  setPropFromClient("text", text);
  if (dataField_.empty()) return;
  if (!canStore()) {
    // Nothing is stored; the next render shows the stored value again.
    link_.bind(link_.source());
    return;
  }
  // Empty text stores null rather than an empty string.
  link_.source()->setFieldValue(dataField_, text.empty() ? data::Value() : data::Value(text));
}

void DBEdit::handleEvent(const std::string& event, const Json& args) {
  if (event == "change" && args.contains("text") && args["text"].is_string()) {
    type(args["text"].get<std::string>());
  }
}

}  // namespace web
