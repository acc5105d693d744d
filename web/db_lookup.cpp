#include "web/db_lookup.h"

namespace web {

DBLookupComboBox::DBLookupComboBox(std::string name) : Component(std::move(name), "dblookup") {
  setAnyMatch(true);
}

std::optional<LookupRelation> DBLookupComboBox::relation() const {
  const data::DataSource* source = editedSource();
  const data::Dataset* edited = source ? source->dataset() : nullptr;
  std::optional<LookupRelation> relation;
  if (edited) relation = LookupRelation::ofLookupField(*edited, editedField());
  if (!relation) {
    // A plain key field, through the list the box was told.
    if (!listSource_ || !listSource_->dataset()) return std::nullopt;
    relation = LookupRelation{listSource_->dataset(), keyField_, {}, editedField()};
  }
  if (!listFields_.empty()) relation->shownFields = listFields_;
  return relation;
}

void DBLookupComboBox::hostInGrid(data::DataSource* source, const std::string& field) {
  gridSource_ = source;
  gridField_ = field;
}

void DBLookupComboBox::sync() {
  const std::optional<LookupRelation> rel = relation();
  data::Dataset* list = rel ? rel->list : nullptr;
  if (list != list_.dataset()) list_.watch(list);
  const unsigned listChanges = list_.take();
  const std::vector<std::string> shown = rel ? rel->shownFields : std::vector<std::string>{};
  if (shown != sentShown_ || (listChanges & (DataLink::bit(data::DataChange::Data) |
                                             DataLink::bit(data::DataChange::State)))) {
    sentShown_ = shown;
    Json items = Json::array();
    if (rel) {
      for (const LookupEntry& entry : rel->entries(formatSettings())) {
        items.push_back({{"key", entry.key.asText()}, {"text", entry.text}});
      }
    }
    setProp("items", std::move(items));
  }
  // A grid's editor shows the key the grid sends with the row being edited.
  if (gridSource_ || link_.take() == 0) return;
  data::Dataset* ds = link_.dataset();
  const bool bound =
      rel && ds && ds->active() && ds->recNo() > 0 && ds->fieldIndex(rel->storeField) >= 0;
  setProp("key", bound ? ds->value(rel->storeField).asText() : "");
  setProp("readOnly", link_.source() ? !(rel && mayEdit(link_.source(), rel->storeField)) : false);
}

void DBLookupComboBox::choose(const data::Value& key) {
  setPropFromClient("key", key.isNull() ? "" : key.asText());
  // A grid's editor and a box bound to no data keep the choice for others.
  if (gridSource_ || !link_.source()) return;
  const std::optional<LookupRelation> rel = relation();
  // Only a key the list offers is stored (clearing stores null): a key from
  // elsewhere would name a row nobody can choose, or none at all.
  const bool offered = key.isNull() || (rel && rel->holds(key));
  if (!rel || !offered || !mayEdit(link_.source(), rel->storeField)) {
    // Nothing is stored; the next render shows the stored key again.
    link_.bind(link_.source());
    return;
  }
  link_.source()->setFieldValue(rel->storeField, key);
}

void DBLookupComboBox::handleEvent(const std::string& event, const Json& args) {
  if (event != "choose") return;
  const Json key = args.value("key", Json());
  choose(key.is_string() && !key.get<std::string>().empty() ? data::Value(key.get<std::string>())
                                                            : data::Value());
}

}  // namespace web
