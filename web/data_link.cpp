/*
 * DataLink subscribes to one data source or one dataset at a time and collects the kinds of change
 * as bits in changes_. The free helpers decide whether a field may be edited and turn values into
 * display and edit texts using the given format settings.
 */
#include "web/data_link.h"

namespace web {

void DataLink::bind(data::DataSource* source) {
  // Rebinding drops the earlier subscription first; changes_ starts at kAll, so the first read
  // after binding refreshes everything.
  unbind();
  source_ = source;
  changes_ = kAll;
  if (source_) {
    const data::ObserverId id =
        source_->subscribe([this](data::DataChange change) { changes_ |= bit(change); });
    unsubscribe_ = source_->unsubscriber(id);
  }
}

void DataLink::watch(data::Dataset* dataset) {
  unbind();
  dataset_ = dataset;
  changes_ = kAll;
  if (dataset_) {
    const data::ObserverId id =
        dataset_->subscribe([this](data::DataChange change) { changes_ |= bit(change); });
    unsubscribe_ = dataset_->unsubscriber(id);
  }
}

void DataLink::unbind() {
  if (unsubscribe_) unsubscribe_();
  unsubscribe_ = nullptr;
  source_ = nullptr;
  dataset_ = nullptr;
}

bool mayEdit(const data::DataSource* source, std::string_view field) {
  const data::Dataset* ds = source ? source->dataset() : nullptr;
  // Editing is refused with no dataset, a dataset that cannot be modified, recNo() of 0, an
  // unknown field or a read-only field.
  if (!ds || !ds->canModify() || ds->recNo() == 0) return false;
  const int index = ds->fieldIndex(field);
  if (index < 0 || ds->fieldDef(index).readOnly) return false;
  const data::DatasetState state = ds->state();
  return state == data::DatasetState::Edit || state == data::DatasetState::Insert ||
         (source->autoEdit() && state == data::DatasetState::Browse);
}

const char* stateName(data::DatasetState state) {
  switch (state) {
    case data::DatasetState::Browse:
      return "browse";
    case data::DatasetState::Edit:
      return "edit";
    case data::DatasetState::Insert:
      return "insert";
    case data::DatasetState::Inactive:
      break;
  }
  return "inactive";
}

std::string displayText(const data::Value& value, const data::FormatSettings& settings) {
  if (value.isNull()) return {};
  switch (value.kind()) {
    case data::FieldType::Currency:
      return data::formatFloat("#,##0.00", value.asCurrency(), settings);
    case data::FieldType::Float:
      // Floats go through Currency so they format like currency amounts, with grouping and two
      // decimals (1234.5 becomes 1,234.50 under comma and point separators).
      return data::formatFloat("#,##0.00", data::Currency::fromDouble(value.asFloat()), settings);
    case data::FieldType::Boolean:
      return value.asBool() ? "✓" : "";
    case data::FieldType::DateTime: {
      const data::DateTime d = value.asDateTime();
      // A value at exactly 00:00:00 shows only dd/mm/yyyy; any other time adds hh:nn.
      const bool timeless = d.hour == 0 && d.minute == 0 && d.second == 0;
      return data::formatDateTime(timeless ? "dd/mm/yyyy" : "dd/mm/yyyy hh:nn", d, settings);
    }
    default:
      return value.asText();
  }
}

std::string editText(const data::Value& value, const data::FormatSettings& settings) {
  if (value.isNull()) return {};
  switch (value.kind()) {
    case data::FieldType::Currency:
      // Edit texts drop grouping, so the user edits 1234.50 rather than 1,234.50. Other kinds fall
      // back to the display text, so booleans edit as "✓" or empty.
      return data::formatFloat("0.00", value.asCurrency(), settings);
    case data::FieldType::Float:
      return data::formatFloat("0.00", data::Currency::fromDouble(value.asFloat()), settings);
    default:
      return displayText(value, settings);
  }
}

}  // namespace web
