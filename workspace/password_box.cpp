/*
 * Keeps a stored password away from the browser. After each data change, sync shows the
 * placeholder or nothing, and it unlocks the box only while the linked row is edited or inserted.
 * typed writes what the user enters back to the field: an untouched placeholder is ignored and an
 * emptied box stores null.
 */
#include "workspace/password_box.h"

StoredPasswordBox::StoredPasswordBox(std::string name) : web::Edit(std::move(name)) {
  setPasswordChar("*");
  setReadOnly(true);
  OnChange = [this](web::Component*) { typed(); };
}

bool StoredPasswordBox::editing() const {
  const data::Dataset* ds = link_.dataset();
  return ds && ds->recNo() > 0 &&
         (ds->state() == data::DatasetState::Edit || ds->state() == data::DatasetState::Insert);
}

void StoredPasswordBox::sync() {
  const unsigned changes = link_.take();
  if (changes == 0) return;
  setReadOnly(!editing());
  // A value the user just typed stays in the box as typed.
  if (changes == web::DataLink::bit(data::DataChange::FieldValue)) return;
  const data::Dataset* ds = link_.dataset();
  const bool stored = ds && ds->active() && ds->recNo() > 0 && ds->fieldIndex(dataField_) >= 0 &&
                      !ds->value(dataField_).isNull() && !ds->value(dataField_).asText().empty();
  setText(stored ? kPlaceholder : "");
}

void StoredPasswordBox::typed() {
  if (!editing()) return;
  const std::string typedText = text();
  if (typedText == kPlaceholder) return;
  link_.source()->setFieldValue(dataField_,
                                typedText.empty() ? data::Value() : data::Value(typedText));
}
