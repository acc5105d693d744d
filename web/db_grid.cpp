/*
 * Binds a grid to a dataset and keeps the browser's copy in step. sync turns the link's change
 * bits into a pending_ delta (rows, current row, state, edit values, sort) and folds it into
 * sent_; renderExtra sends sent_ whole, and collectExtra flushes pending_ once as a data op.
 * Browser events carry the bookmark of the row they were meant for: handleEvent drops any whose
 * row has moved, then selects, sorts, clears filters or writes the row editor's values through the
 * data source. Texts a field refuses stay in refused_, are shown and retried until the edit ends.
 */
#include "web/db_grid.h"

#include <deque>

#include "data/errors.h"
#include "web/db_lookup.h"
#include "web/internal/session.h"
#include "web/message_box.h"

namespace web {

DBGrid::DBGrid(std::string name) : Component(std::move(name), "grid") {
  setLoadMask("Loading data...");
}

void DBGrid::setDataSource(data::DataSource* source) {
  link_.bind(source);
}

// Sets columnsChanged_ so the next sync republishes the column list even when the data did not
// change.
GridColumn& DBGrid::addColumn(std::string fieldName, std::string title, int width) {
  GridColumn column;
  column.fieldName = std::move(fieldName);
  column.title = std::move(title);
  column.width = width;
  columns_.push_back(std::move(column));
  columnsChanged_ = true;
  return columns_.back();
}

// Compares lengths, then characters without case, so "amount" finds a column on "Amount"; the
// first match wins and no match gives null.
GridColumn* DBGrid::columnByField(std::string_view fieldName) {
  for (auto& c : columns_) {
    if (c.fieldName.size() == fieldName.size() &&
        std::equal(c.fieldName.begin(), c.fieldName.end(), fieldName.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      return &c;
    }
  }
  return nullptr;
}

// Replaces any OnChange the box had; each change passes the box's current text to OnColumnFilter
// as a value.
void DBGrid::setColumnFilter(GridColumn& column, Edit* box) {
  column.filter_ = box;
  // The column lives as long as the grid (columns never move), so the box
  // may hold it; OnColumnFilter is read at each change, set before or after.
  GridColumn* target = &column;
  box->OnChange = [this, target](Component*) {
    if (OnColumnFilter) OnColumnFilter(this, *target, data::Value(target->filter_->text()));
  };
}

// One flag per column, true only when the dataset has the field and it is Boolean; with no dataset
// all are false. A refetch that changes field types changes these flags and so republishes the
// columns.
std::vector<bool> DBGrid::checkColumns() const {
  std::vector<bool> checks;
  const data::Dataset* ds = link_.dataset();
  for (const auto& c : columns_) {
    const int index = ds ? ds->fieldIndex(c.fieldName) : -1;
    checks.push_back(index >= 0 && ds->fieldDef(index).type == data::FieldType::Boolean);
  }
  return checks;
}

void DBGrid::publishColumns() {
  Json cols = Json::array();
  // Kept so sync can tell when the tick columns changed without a column being added.
  publishedChecks_ = checkColumns();
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    GridColumn& c = columns_[i];
    Json col = {{"field", c.fieldName},    {"title", c.title},       {"width", c.width},
                {"sortable", c.sortable},  {"readOnly", c.readOnly}, {"flex", c.flex},
                {"summary", c.showSummary}};
    if (c.keepsWidth) col["keep"] = true;
    if (!c.titleColor.empty()) col["titleColor"] = c.titleColor;
    if (!c.cellColor.empty()) col["cellColor"] = c.cellColor;
    if (c.filter_) col["filter"] = c.filter_->id();
    if (c.editor) col["editor"] = c.editor->id();
    if (publishedChecks_[i]) col["check"] = true;
    cols.push_back(std::move(col));
  }
  setProp("columns", std::move(cols));
}

// Reads by row index through valueAt, so the cursor does not move; a column whose field is missing
// shows a null value's text. With the summary row on, the summary handler sees each shown value of
// each summary column, row by row, to build its totals.
Json DBGrid::buildRows() {
  Json rows = Json::array();
  data::Dataset* ds = link_.dataset();
  if (!ds || !ds->active()) return rows;
  std::vector<int> indexes;
  for (auto& c : columns_) indexes.push_back(ds->fieldIndex(c.fieldName));
  const bool summary = propBool("summary", false);
  const data::FormatSettings& settings = formatSettings();
  summaryFailed_ = false;
  for (int r = 0; r < ds->recordCount(); ++r) {
    Json cells = Json::array();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const data::Value v = indexes[i] >= 0 ? ds->valueAt(r, indexes[i]) : data::Value();
      cells.push_back(displayText(v, settings));
      if (summary && !summaryFailed_ && columns_[i].showSummary && OnColumnSummary) {
        // A failing handler ends this build of the summary row: the user
        // gets one error box, not one per row.
        bool completed = false;
        runHandler([&] {
          OnColumnSummary(columns_[i], v);
          completed = true;
        });
        // Once a call has not completed, later cells of this build skip the handler.
        summaryFailed_ = !completed;
      }
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

// The values the row editor starts from, keyed by field: editable text, a refused text in place of
// the field's value, or for a look-up editor an object with the stored key and the shown entry.
// Empty without a current row.
Json DBGrid::currentValues() {
  Json values = Json::object();
  data::Dataset* ds = link_.dataset();
  if (!ds || ds->recNo() == 0) return values;
  const data::FormatSettings& settings = formatSettings();
  for (auto& c : columns_) {
    const int index = ds->fieldIndex(c.fieldName);
    const std::string shown = index >= 0 ? displayText(ds->value(index), settings) : "";
    values[c.fieldName] = index >= 0 ? editText(ds->value(index), settings) : "";
    // A refused text wins over both the field's value and a look-up editor's pair, so the user
    // sees what was typed.
    if (const auto typed = refused_.find(c.fieldName); typed != refused_.end()) {
      values[c.fieldName] = typed->second;
      continue;
    }
    if (c.editor) {
      // A look-up editor shows its entry and keeps the key it stands for.
      const std::optional<LookupRelation> relation = c.editor->relation();
      const bool known = relation && ds->fieldIndex(relation->storeField) >= 0;
      values[c.fieldName] = {{"key", known ? ds->value(relation->storeField).asText() : ""},
                             {"text", shown}};
    }
  }
  return values;
}

void DBGrid::sync() {
  // Editors are told their source and field at every sync, before any early return.
  for (auto& c : columns_) {
    if (c.editor) c.editor->hostInGrid(link_.source(), c.fieldName);
  }
  const unsigned changes = link_.take();
  if (columnsChanged_ || (changes != 0 && checkColumns() != publishedChecks_)) {
    publishColumns();
    columnsChanged_ = false;
  }
  // Nothing to send: no change bit, no stale-row resend and no refused-text resend.
  if (changes == 0 && !resendRows_ && !resendEditValues_) return;
  resendEditValues_ = false;
  data::Dataset* ds = link_.dataset();
  using data::DataChange;
  // A data or state change rebuilds every row; a field-value change alone patches the current row
  // below.
  const bool data =
      resendRows_ ||
      (changes & (DataLink::bit(DataChange::Data) | DataLink::bit(DataChange::State)));
  resendRows_ = false;
  if (data) {
    // One bookmark per row, in row order; the browser sends a row's mark back with its events, and
    // meantRowStands checks it.
    Json marks = Json::array();
    if (ds && ds->active()) {
      for (int r = 0; r < ds->recordCount(); ++r) marks.push_back(ds->bookmarkAt(r));
    }
    sent_["marks"] = marks;
    pending_["marks"] = std::move(marks);
    Json rows = buildRows();
    Json summary = nullptr;
    // After a failed build the summary stays null and every column's auxValue is reset.
    if (summaryFailed_) {
      // The next build starts from empty accumulators.
      for (auto& c : columns_) c.auxValue = data::Value();
    } else if (propBool("summary", false) && !rows.empty() && OnColumnSummaryResult) {
      summary = Json::array();
      for (auto& c : columns_) {
        if (!c.showSummary) {
          summary.push_back(nullptr);
          continue;
        }
        CellAttribs attribs;
        std::string text;
        runHandler([&] { OnColumnSummaryResult(c, attribs, text); });
        Json cell = {{"text", text}};
        Json font = Json::object();
        // Only the attributes the handler set are sent; an untouched cell carries its text and an
        // empty font.
        if (!attribs.font.color.empty()) font["color"] = attribs.font.color;
        if (attribs.font.size > 0) font["size"] = attribs.font.size;
        if (attribs.font.bold) font["bold"] = true;
        cell["font"] = font;
        if (!attribs.color.empty()) cell["color"] = attribs.color;
        summary.push_back(std::move(cell));
      }
    }
    sent_["rows"] = rows;
    pending_["rows"] = std::move(rows);
    pending_["summary"] = std::move(summary);
  } else if (changes & DataLink::bit(DataChange::FieldValue)) {
    // Only the current row's cells changed.
    if (ds && ds->recNo() > 0) {
      Json cells = Json::array();
      const data::FormatSettings& settings = formatSettings();
      for (auto& c : columns_) {
        const int index = ds->fieldIndex(c.fieldName);
        cells.push_back(index >= 0 ? displayText(ds->value(index), settings) : "");
      }
      // recNo is one-based: with recNo 3 the cells at index 2 are replaced, and only when sent_
      // already holds that many rows.
      if (ds->recNo() - 1 < static_cast<int>(sent_["rows"].size())) {
        sent_["rows"][ds->recNo() - 1] = cells;
      }
      pending_["row"] = {{"index", ds->recNo() - 1}, {"cells", std::move(cells)}};
    }
  }
  // What a new row holds once the new-record event and the master link have
  // filled it; a row still holding just that is untouched.
  if (ds && ds->state() == data::DatasetState::Insert) {
    // Taken at the first sync in Insert state and kept until the state leaves Insert, so later
    // syncs and selectRow compare against the row as first seen.
    if (!insertSnapshot_) insertSnapshot_ = rowValues(*ds);
  } else {
    insertSnapshot_.reset();
  }
  pending_["current"] = ds && ds->active() ? ds->recNo() - 1 : -1;
  pending_["state"] = ds ? stateName(ds->state()) : "inactive";
  pending_["canModify"] = ds && ds->canModify();
  if (ds &&
      (ds->state() == data::DatasetState::Edit || ds->state() == data::DatasetState::Insert)) {
    pending_["editValues"] = currentValues();
  } else {
    // Once the dataset no longer edits or inserts, refused texts are forgotten.
    refused_.clear();
  }
  Json sort = Json::array();
  if (ds) {
    for (const auto& k : ds->sortOrder())
      sort.push_back({{"field", k.fieldName}, {"desc", k.descending}});
  }
  pending_["sort"] = std::move(sort);
  // The single-row patch is left out of sent_; its cells were merged into sent_["rows"] above.
  for (auto& [key, value] : pending_.items()) {
    if (key != "row") sent_[key] = value;
  }
}

// Every field of the current row, not only the shown columns, so a change to a hidden field also
// counts.
std::vector<data::Value> DBGrid::rowValues(const data::Dataset& ds) {
  std::vector<data::Value> values;
  for (int i = 0; i < ds.fieldCount(); ++i) values.push_back(ds.value(i));
  return values;
}

void DBGrid::renderExtra(Json& node) const {
  node["d"] = sent_;
}

// Sends pending_ at most once and starts a new empty delta; sent_ keeps the full state for a later
// full render.
void DBGrid::collectExtra(Json& ops) {
  if (pending_.empty()) return;
  ops.push_back({{"op", "data"}, {"id", id()}, {"d", std::move(pending_)}});
  pending_ = Json::object();
}

void DBGrid::selectRow(int row) {
  data::Dataset* ds = link_.dataset();
  if (!ds || !ds->active() || row < 0 || row >= ds->recordCount()) return;
  // row is zero-based and recNo one-based, so a click on the current row does nothing.
  if (ds->recNo() == row + 1) return;
  if (ds->state() == data::DatasetState::Insert && insertSnapshot_ &&
      *insertSnapshot_ == rowValues(*ds)) {
    // Leaving a new row nobody typed into drops it instead of saving it.
    const int target = row + 1 > ds->recNo() ? row : row + 1;
    ds->cancel();
    if (target >= 1 && target <= ds->recordCount()) ds->moveTo(target);
    return;
  }
  ds->moveTo(row + 1);
}

void DBGrid::sortBy(const std::string& fieldName, bool descending, bool addToOrder) {
  data::Dataset* ds = link_.dataset();
  GridColumn* column = columnByField(fieldName);
  if (!ds || !column || !column->sortable) return;
  std::vector<data::SortKey> keys;
  // With multiSort on and the add flag, earlier keys stay except one on the same column, and the
  // clicked column goes last: [Date, Amount] with Date added descending becomes [Amount, Date
  // descending]. Otherwise the clicked column alone is the order.
  if (addToOrder && propBool("multiSort", false)) {
    for (const auto& k : ds->sortOrder()) {
      if (!columnByField(k.fieldName) || columnByField(k.fieldName) != column) keys.push_back(k);
    }
  }
  keys.push_back({column->fieldName, descending});
  ds->setSortOrder(std::move(keys));
}

void DBGrid::clearFilters() {
  for (auto& c : columns_) {
    if (c.filter_) c.filter_->setText("");
  }
  if (OnClearFilters) OnClearFilters(this);
}

void DBGrid::startEdit() {
  data::Dataset* ds = link_.dataset();
  // Needs the editing property, a modifiable list and a row; in Edit or Insert the state is left
  // as it is.
  if (!propBool("editing", false) || !ds || !ds->canModify() || ds->isEmpty()) return;
  if (ds->state() == data::DatasetState::Browse) ds->edit();
}

// Writes one cell from the browser: a look-up editor column stores a key in its relation's key
// field, a yes/no field goes to applyCheck, a look-up field is matched by text, and any other
// field takes the text, empty meaning null. A read-only column takes nothing.
void DBGrid::applyValue(data::Dataset& ds, GridColumn& column, const Json& value) {
  if (column.readOnly) return;
  if (column.editor) {
    // A look-up box stores the chosen entry's key in its relation's key field.
    const std::optional<LookupRelation> relation = column.editor->relation();
    if (!relation || !mayEdit(dataSource(), relation->storeField)) return;
    const Json key = value.is_object() ? value.value("key", Json()) : Json();
    data::Value v = key.is_string() && !key.get<std::string>().empty()
                        ? data::Value(key.get<std::string>())
                        : data::Value();
    const Json typed = value.is_object() ? value.value("text", Json()) : Json();
    if (v.isNull() && typed.is_string() && !typed.get<std::string>().empty()) {
      // An entry's code typed whole names that entry, whatever the box shows.
      if (std::optional<data::Value> code = relation->keyOfCode(typed.get<std::string>())) {
        v = std::move(*code);
      } else if (column.lookupTypedText) {
        applyTypedLookup(ds, column, typed.get<std::string>());
        return;
      }
    }
    // Only a key the editor's list offers is stored.
    if (!v.isNull() && !relation->holds(v)) return;
    // Writes only a differing key, so an unchanged box does not touch the row.
    if (ds.value(relation->storeField) != v) dataSource()->setFieldValue(relation->storeField, v);
    return;
  }
  const int index = ds.fieldIndex(column.fieldName);
  if (index >= 0 && ds.fieldDef(index).type == data::FieldType::Boolean) {
    applyCheck(ds, column, value);
    return;
  }
  if (!value.is_string()) return;
  const std::string text = value.get<std::string>();
  if (index < 0) return;
  // Text equal to the field's edit text is what currentValues sent, so an untouched cell writes
  // nothing.
  if (editText(ds.value(index), formatSettings()) == text) return;
  if (LookupRelation::ofLookupField(ds, column.fieldName)) {
    applyTypedLookup(ds, column, text);
    return;
  }
  if (!mayEdit(dataSource(), column.fieldName)) return;
  dataSource()->setFieldValue(column.fieldName, text.empty() ? data::Value() : data::Value(text));
}

void DBGrid::applyCheck(data::Dataset& ds, GridColumn& column, const Json& value) {
  // A yes/no field is ticked or not: an empty text is "no", never null (the
  // database refuses a null status).
  data::Value v;
  if (value.is_boolean()) {
    v = value.get<bool>();
  } else if (value.is_string()) {
    const std::string text = value.get<std::string>();
    // The tick means yes; any other non-empty text is passed on unchanged for the field to
    // convert.
    v = text.empty() ? data::Value(false) : text == "✓" ? data::Value(true) : data::Value(text);
  } else {
    return;
  }
  if (!mayEdit(dataSource(), column.fieldName)) return;
  const data::Value stored = ds.value(column.fieldName);
  // Skips the write when the stored value is the same yes or no; a stored null is always
  // overwritten.
  if (!stored.isNull() && v.kind() == data::FieldType::Boolean && stored.asBool() == v.asBool())
    return;
  dataSource()->setFieldValue(column.fieldName, v);
}

void DBGrid::applyTypedLookup(data::Dataset& ds, GridColumn& column, const std::string& text) {
  // The typed text names an entry of the look-up field's list by the field's
  // result: the whole text, exactly, the first entry in list order winning.
  const auto relation = LookupRelation::ofLookupField(ds, column.fieldName);
  if (!relation) return;
  const int index = ds.fieldIndex(column.fieldName);
  // As in applyValue, unchanged text writes nothing; a text naming no entry also writes nothing.
  if (index >= 0 && editText(ds.value(index), formatSettings()) == text) return;
  const std::optional<data::Value> key = relation->keyOf(text, formatSettings());
  if (key && mayEdit(dataSource(), relation->storeField)) {
    dataSource()->setFieldValue(relation->storeField, *key);
  }
}

// Starts editing from Browse on a non-empty, modifiable list; true when the dataset now edits or
// inserts, so an empty list in Browse refuses the row editor.
bool DBGrid::startRowEditor(data::Dataset& ds) {
  if (ds.state() == data::DatasetState::Browse && !ds.isEmpty() && ds.canModify()) ds.edit();
  return ds.state() == data::DatasetState::Edit || ds.state() == data::DatasetState::Insert;
}

void DBGrid::applyKeepingRefused(data::Dataset& ds, GridColumn& column, const Json& value) {
  try {
    applyValue(ds, column, value);
  } catch (const data::ConversionError&) {
    // The field keeps its value; the editor keeps the text, and the error
    // tells the user why.
    if (value.is_string()) refused_[column.fieldName] = value.get<std::string>();
    // The rethrow stops applyRowEditor before its post; the resend puts the refused text back into
    // the editor.
    resendEditValues_ = true;
    throw;
  }
  // A text now taken clears that field's refusal, and the editor is sent the field's value again.
  if (refused_.erase(column.fieldName) > 0) resendEditValues_ = true;
}

void DBGrid::applyRowEditorField(const std::string& fieldName, const Json& value) {
  data::Dataset* ds = link_.dataset();
  GridColumn* column = columnByField(fieldName);
  if (!ds || !column || !propBool("editing", false) || !startRowEditor(*ds)) return;
  applyKeepingRefused(*ds, *column, value);
}

void DBGrid::applyRowEditor(const Json& values) {
  data::Dataset* ds = link_.dataset();
  if (!ds || !propBool("editing", false) || !startRowEditor(*ds)) return;
  // Columns are applied in column order; a refused value throws out of this loop, so later columns
  // and the post wait for the next try.
  for (auto& c : columns_) {
    if (values.contains(c.fieldName)) applyKeepingRefused(*ds, c, values[c.fieldName]);
  }
  // A text still refused is tried again: its error refuses the post, which
  // would otherwise store the value the field kept.
  for (auto& c : columns_) {
    if (const auto typed = refused_.find(c.fieldName); typed != refused_.end()) {
      applyKeepingRefused(*ds, c, Json(typed->second));
    }
  }
  // Reached only when every apply and retry above succeeded.
  ds->post();
}

void DBGrid::cancelEdit() {
  refused_.clear();
  data::Dataset* ds = link_.dataset();
  if (ds &&
      (ds->state() == data::DatasetState::Edit || ds->state() == data::DatasetState::Insert)) {
    ds->cancel();
  }
}

bool DBGrid::refusesEditFromBrowsing(const std::string& event) const {
  if (!editsOnlyWhenEditing_ || (event != "edit" && event != "post" && event != "field"))
    return false;
  const data::DataSource* source = dataSource();
  const data::Dataset* ds = source ? source->dataset() : nullptr;
  return ds && ds->state() == data::DatasetState::Browse && !source->autoEdit();
}

bool DBGrid::meantRowStands(const std::string& event, const Json& args) const {
  // An event without a mark comes from no shown row (a tool, a test).
  if (!args.contains("mark")) return true;
  const data::Dataset* ds = link_.dataset();
  // A mark that is not a positive integer counts as a row gone.
  if (!ds || !ds->active() || !args["mark"].is_number_integer() || args["mark"].get<int64_t>() <= 0)
    return false;
  const auto mark = args["mark"].get<data::Dataset::Bookmark>();
  if (event == "select") {
    // The clicked row must still be at the position clicked.
    const int row = args.value("row", -1);
    // A select is checked at the clicked position: the row there must still hold the marked
    // bookmark.
    return ds->bookmarkAt(row) == mark && mark != data::Dataset::kNoBookmark;
  }
  // Edit, post, field and cancel act on the current row, so its bookmark must match.
  return ds->bookmark() == mark && mark != data::Dataset::kNoBookmark;
}

void DBGrid::handleEvent(const std::string& event, const Json& args) {
  const bool actsOnRow = event == "select" || event == "edit" || event == "post" ||
                         event == "field" || event == "cancel";
  if (actsOnRow && !meantRowStands(event, args)) {
    // Queued behind something that moved the list or fetched other rows:
    // nothing is written to a row the user did not mean; the browser gets
    // the rows as they are now.
    resendRows_ = true;
    // Only a stale post shows a warning; other stale events just get the resend.
    if (event == "post") MessageDlg(kStaleRowMessage, mtWarning, {mbOK});
    return;
  }
  if (refusesEditFromBrowsing(event)) return;
  if (event == "select") {
    // The row may have to wait for an answer about a half-done line; it
    // moves then only if the row clicked is still where it was.
    const auto move = [this, args] {
      if (meantRowStands("select", args)) {
        selectRow(args.value("row", -1));
      } else {
        resendRows_ = true;
      }
    };
    if (dataSource()) {
      dataSource()->requestMove(move);
    } else {
      // Without a data source the move runs at once.
      move();
    }
  } else if (event == "field" && args.contains("field") && args["field"].is_string() &&
             args.contains("value")) {
    applyRowEditorField(args["field"].get<std::string>(), args["value"]);
  } else if (event == "sort") {
    sortBy(args.value("field", ""), args.value("desc", false), args.value("add", false));
  } else if (event == "clearFilters" && propBool("clearFilters", false)) {
    clearFilters();
  } else if (event == "edit") {
    startEdit();
  } else if (event == "post" && args.contains("values") && args["values"].is_object()) {
    applyRowEditor(args["values"]);
  } else if (event == "cancel") {
    cancelEdit();
  }
}

}  // namespace web
