#include "web/db_lookup.h"

namespace web {

DBLookupComboBox::DBLookupComboBox(std::string name) : Component(std::move(name), "dblookup") {
  setAnyMatch(true);
}

void DBLookupComboBox::setListField(std::string fields) {
  listFields_.clear();
  std::size_t start = 0;
  while (start <= fields.size()) {
    const auto semi = fields.find(';', start);
    std::string part =
        fields.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    if (!part.empty()) listFields_.push_back(part);
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
}

void DBLookupComboBox::sync() {
  const unsigned listChanges = list_.take();
  if (listChanges &
      (DataLink::bit(data::DataChange::Data) | DataLink::bit(data::DataChange::State))) {
    Json items = Json::array();
    data::Dataset* list = list_.dataset();
    if (list && list->active()) {
      const int keyIndex = list->fieldIndex(keyField_);
      std::vector<int> shown;
      for (const auto& f : listFields_) shown.push_back(list->fieldIndex(f));
      for (int r = 0; r < list->recordCount(); ++r) {
        std::string text;
        for (int index : shown) {
          if (index < 0) continue;
          if (!text.empty()) text += " - ";
          text += displayText(list->valueAt(r, index));
        }
        items.push_back(
            {{"key", keyIndex >= 0 ? list->valueAt(r, keyIndex).asText() : ""}, {"text", text}});
      }
    }
    setProp("items", std::move(items));
  }
  if (link_.take() == 0) return;
  data::Dataset* ds = link_.dataset();
  const bool bound = ds && ds->active() && ds->recNo() > 0 && !dataField_.empty() &&
                     ds->fieldIndex(dataField_) >= 0;
  setProp("key", bound ? ds->value(dataField_).asText() : "");
  const bool editing =
      ds && (ds->state() == data::DatasetState::Edit || ds->state() == data::DatasetState::Insert ||
             (link_.source()->autoEdit() && ds->state() == data::DatasetState::Browse));
  setProp("readOnly", link_.source() ? !editing : false);
}

void DBLookupComboBox::choose(const data::Value& key) {
  if (link_.source() && !dataField_.empty()) {
    data::Dataset* ds = link_.dataset();
    if (!ds || ds->recNo() == 0) return;
    const bool editing = ds->state() == data::DatasetState::Edit ||
                         ds->state() == data::DatasetState::Insert || link_.source()->autoEdit();
    if (!editing) return;
    link_.source()->setFieldValue(dataField_, key);
  } else {
    setPropFromClient("key", key.isNull() ? "" : key.asText());
  }
}

void DBLookupComboBox::handleEvent(const std::string& event, const Json& args) {
  if (event != "choose") return;
  const Json key = args.value("key", Json());
  choose(key.is_string() && !key.get<std::string>().empty() ? data::Value(key.get<std::string>())
                                                            : data::Value());
}

}  // namespace web
