/*
 * Holds the fetched rows in memory, with a view of indexes into them that filtering and sorting
 * rebuild, and a cursor that is a position in that view. Each row has an id that survives view
 * rebuilds and serves as a bookmark. An edit changes the row in place while an edit buffer keeps
 * the original values, until post passes the row to writeInsert or writeUpdate or cancel restores
 * it. Lookup fields follow the data fields and take their values from another dataset through an
 * index that is rebuilt whenever that dataset's rowsVersion_ changes. Most moves post a pending
 * edit first through checkBrowseMode, and changes are reported as DataChange notices and through
 * the events callbacks.
 */
#include "data/dataset.h"

#include <algorithm>
#include <cctype>

#include "data/errors.h"
#include "data/parameters.h"

namespace data {
namespace {

// Orders two values of one field: nulls first, then by kind.
int compareValues(const Value& a, const Value& b) {
  // Nulls sort before every value, and two nulls compare equal.
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
  const auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  switch (a.kind()) {
    case FieldType::Integer:
      if (b.kind() == FieldType::Integer) return order(a.asInteger(), b.asInteger());
      // An integer against a non-integer is compared as a float.
      return order(a.asFloat(), b.asFloat());
    case FieldType::Float:
      return order(a.asFloat(), b.asFloat());
    case FieldType::Currency:
      if (b.kind() == FieldType::Currency) return order(a.asCurrency(), b.asCurrency());
      return order(a.asFloat(), b.asFloat());
    case FieldType::Boolean:
      return order(a.asBool(), b.asBool());
    case FieldType::Date:
    case FieldType::DateTime:
      // Only a Date or DateTime against a DateTime is compared by time; every other pairing of
      // these kinds, Date against Date included, falls through to text.
      if (b.kind() == FieldType::DateTime) return order(a.asDateTime(), b.asDateTime());
      break;
    default:
      break;
  }
  // All remaining kinds and mixes are compared by their text forms.
  return order(a.asText(), b.asText());
}

// Keys match when both are set and read the same; a look-up key may be text
// on one side and a number on the other.
bool sameKey(const Value& a, const Value& b) {
  // A null key never matches anything, not even another null.
  if (a.isNull() || b.isNull()) return false;
  if (a.kind() == b.kind()) return a == b;
  // Values of different kinds match when their text forms are equal.
  return a.asText() == b.asText();
}

char lowerAscii(char c) {
  // Only A to Z are lowered; every other byte, including each byte of a multi-byte UTF-8
  // character, passes unchanged.
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Byte-wise search with ASCII letters folded; multi-byte characters (Thai)
// match only themselves.
bool containsFolded(std::string_view haystack, std::string_view needle) {
  // An empty needle matches any haystack, including an empty one.
  if (needle.empty()) return true;
  auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                        [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
  return it != haystack.end();
}

}  // namespace

// Callbacks hold a weak_ptr to alive_ and check the pointer it holds, so they can tell when this
// dataset is gone.
Dataset::Dataset() : alive_(std::make_shared<Dataset*>(this)) {}

// The shared pointer is nulled first, so a callback that still locks it during destruction sees
// null and does nothing.
Dataset::~Dataset() {
  *alive_ = nullptr;
  unbindLookups();
}

// ---------------------------------------------------------------------------
// opening

void Dataset::open() {
  // Opening an active dataset does nothing.
  if (active()) return;
  // A fetch that throws leaves the dataset inactive and untouched.
  loadRows(fetchRows());
  state_ = DatasetState::Browse;
  // These steps throw on an unknown lookup key, filter or sort field; everything is then cleared
  // back to Inactive before the error goes on.
  try {
    afterFieldsKnown();
    bindLookups();
    rebuildView(std::nullopt);
  } catch (...) {
    state_ = DatasetState::Inactive;
    unbindLookups();
    fields_.clear();
    rows_.clear();
    view_.clear();
    throw;
  }
  // The cursor starts on the first row; eof is true only when there are no rows.
  current_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  notify(DataChange::State);
  notify(DataChange::Data);
  notify(DataChange::CurrentRow);
  // afterOpen runs before afterScroll.
  if (events.afterOpen) events.afterOpen(*this);
  if (events.afterScroll) events.afterScroll(*this);
}

void Dataset::close() {
  if (!active()) return;
  // A pending edit is dropped, not posted.
  editBuffer_.reset();
  unbindLookups();
  fields_.clear();
  rows_.clear();
  view_.clear();
  current_ = -1;
  bof_ = eof_ = true;
  state_ = DatasetState::Inactive;
  notify(DataChange::State);
  notify(DataChange::Data);
  notify(DataChange::CurrentRow);
}

void Dataset::refresh() {
  if (!active()) throw DataError("Cannot perform this operation on a closed dataset");
  if (events.beforeRefresh) events.beforeRefresh(*this);
  // beforeRefresh runs before any pending edit is posted.
  checkBrowseMode();
  std::vector<Value> key;
  // The current row's key values are remembered, so the same row can be found again among the new
  // rows.
  const std::vector<int> keyIndexes = keyFieldIndexes();
  if (const Row* row = currentRow())
    for (int i : keyIndexes) key.push_back(row->values[i]);
  const int oldPosition = current_;
  // If the fetch fails, fetchOrEmpty leaves an empty list and rethrows, so the refresh stops here.
  loadRows(fetchOrEmpty());
  bindLookups();
  rebuildView(std::nullopt);
  int position = -1;
  // The key is empty when there are no key fields or no current row; the cursor then goes to the
  // old position.
  if (!key.empty()) {
    for (size_t p = 0; p < view_.size() && position < 0; ++p) {
      const Row& row = rows_[view_[p]];
      bool same = true;
      for (size_t k = 0; k < keyIndexes.size(); ++k)
        same = same && row.values[keyIndexes[k]] == key[k];
      if (same) position = static_cast<int>(p);
    }
  }
  // When the row is not found, the old position is kept within range: old position 7 with 5 rows
  // now gives position 4.
  if (position < 0 && !view_.empty())
    position = std::clamp(oldPosition, 0, static_cast<int>(view_.size()) - 1);
  current_ = position;
  bof_ = eof_ = view_.empty();
  notify(DataChange::Data);
  notify(DataChange::CurrentRow);
  if (events.afterScroll) events.afterScroll(*this);
}

// Unlike refresh, this skips beforeRefresh, ignores an inactive dataset and always returns to the
// first row.
void Dataset::refetch() {
  if (!active()) return;
  checkBrowseMode();
  loadRows(fetchOrEmpty());
  bindLookups();
  rebuildView(std::nullopt);
  current_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  notify(DataChange::Data);
  notify(DataChange::CurrentRow);
  if (events.afterScroll) events.afterScroll(*this);
}

Dataset::Fetched Dataset::fetchOrEmpty() {
  try {
    return fetchRows();
  } catch (...) {
    // Nothing of the earlier fetch may stay editable under the new
    // condition: the list shows no rows until a fetch succeeds.
    editBuffer_.reset();
    rows_.clear();
    view_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    // The version is raised so that lookup indexes built on these rows are rebuilt.
    ++rowsVersion_;
    // setState sends a State notice only when the state actually changes.
    setState(DatasetState::Browse);
    notify(DataChange::Data);
    notify(DataChange::CurrentRow);
    throw;
  }
}

void Dataset::loadRows(Fetched fetched) {
  // The second of two columns with the same name is known as name_1, then
  // name_2, compared without regard to case.
  std::vector<FieldDef> fields = std::move(fetched.fields);
  // Example: columns Id, ID and id become Id, ID_1 and id_2, because id_1 clashes with ID_1. Only
  // earlier columns are compared.
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string base = fields[i].name;
    for (int suffix = 1;; ++suffix) {
      bool clash = false;
      for (size_t j = 0; j < i && !clash; ++j) clash = sameName(fields[j].name, fields[i].name);
      if (!clash) break;
      fields[i].name = base + "_" + std::to_string(suffix);
    }
  }
  // Data fields come first; lookup fields are appended after them, at indexes from dataFieldCount_
  // upward.
  dataFieldCount_ = static_cast<int>(fields.size());
  for (const auto& def : lookupDefs_)
    fields.push_back({def.name, def.type, def.size, FieldKind::Lookup, true});
  fields_ = std::move(fields);
  // The new version makes other datasets' lookups on these rows rebuild their indexes.
  ++rowsVersion_;
  rows_.clear();
  rows_.reserve(fetched.rows.size());
  for (auto& values : fetched.rows) {
    // Each fetched row is padded with nulls, or cut, to the number of data fields.
    values.resize(static_cast<size_t>(dataFieldCount_));
    // Row ids keep counting across fetches, so a bookmark from an earlier fetch never names a new
    // row.
    rows_.push_back({nextRowId_++, std::move(values)});
  }
  // The edit buffer named a row id that no longer exists.
  editBuffer_.reset();
}

// ---------------------------------------------------------------------------
// fields

void Dataset::addLookupField(LookupFieldDef def) {
  // The field appears only at the next loadRows, that is, the next open, refresh or refetch.
  lookupDefs_.push_back(std::move(def));
}

const LookupFieldDef* Dataset::lookupField(std::string_view name) const {
  for (const LookupFieldDef& def : lookupDefs_)
    if (sameName(def.name, name)) return &def;
  return nullptr;
}

// Returns the first match, or -1.
int Dataset::fieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (sameName(fields_[i].name, name)) return static_cast<int>(i);
  return -1;
}

// A label for a name already present replaces the old one rather than adding a second entry.
void Dataset::setDisplayLabel(std::string fieldName, std::string label) {
  for (auto& [field, shown] : displayLabels_) {
    if (sameName(field, fieldName)) {
      shown = std::move(label);
      return;
    }
  }
  displayLabels_.emplace_back(std::move(fieldName), std::move(label));
}

std::string Dataset::displayLabel(std::string_view fieldName) const {
  for (const auto& [field, shown] : displayLabels_)
    if (sameName(field, fieldName)) return shown;
  return {};
}

int Dataset::requireField(std::string_view name) const {
  const int index = fieldIndex(name);
  if (index < 0) throw DataError("Field '" + std::string(name) + "' not found");
  return index;
}

std::optional<Field> Dataset::findField(std::string_view name) {
  const int index = fieldIndex(name);
  if (index < 0) return std::nullopt;
  return Field(*this, index);
}

Field Dataset::fieldByName(std::string_view name) {
  return Field(*this, requireField(name));
}

Value Dataset::rowValue(const Row& row, int fieldIndex) const {
  // Indexes below dataFieldCount_ are stored values; higher ones select a lookup link by offset,
  // and at() throws on an offset with no link.
  if (fieldIndex < dataFieldCount_) return row.values[fieldIndex];
  return lookupValue(lookups_.at(fieldIndex - dataFieldCount_), row);
}

Value Dataset::lookupValue(const LookupLink& link, const Row& row) const {
  const Value& key = row.values[link.keyIndex];
  const Dataset* other = link.def.lookupDataset;
  // The result is null when the key is null or the other dataset is missing or closed.
  if (key.isNull() || !other || !other->active()) return {};
  const int keyIndex = other->fieldIndex(link.def.lookupKeyField);
  const int resultIndex = other->fieldIndex(link.def.lookupResultField);
  if (keyIndex < 0 || resultIndex < 0) return {};
  // A grid, a filter or a total asks for every row: index the other side once
  // per change instead of scanning it for each row.
  if (link.indexVersion != other->rowsVersion_) {
    link.index.clear();
    for (size_t i = 0; i < other->rows_.size(); ++i) {
      const Value candidate = other->rowValue(other->rows_[i], keyIndex);
      if (!candidate.isNull()) link.index.emplace(candidate.asText(), i);
    }
    link.indexVersion = other->rowsVersion_;
  }
  const auto found = link.index.find(key.asText());
  // A position past the other side's rows also gives null.
  if (found == link.index.end() || found->second >= other->rows_.size()) return {};
  // The result is converted to the lookup field's declared type.
  return other->rowValue(other->rows_[found->second], resultIndex).convertedTo(link.def.type);
}

void Dataset::bindLookups() {
  // Unbinding first keeps repeated refreshes from stacking subscriptions on the other dataset.
  unbindLookups();
  for (const auto& def : lookupDefs_) {
    LookupLink link;
    link.def = def;
    // An unknown key field throws here, and open then turns the dataset back to Inactive.
    link.keyIndex = requireField(def.keyField);
    if (def.lookupDataset) {
      // The other side's rows decide our values: pass its changes on.
      const ObserverId id =
          def.lookupDataset->subscribe([weak = std::weak_ptr<Dataset*>(alive_)](DataChange c) {
            auto alive = weak.lock();
            // Does nothing once this dataset is destroyed, and ignores every notice except Data.
            if (!alive || !*alive || c != DataChange::Data) return;
            Dataset& self = **alive;
            // Lookup values can decide filter matches, so a filtered view is rebuilt while keeping
            // the current row by id.
            if (self.filtered_ && self.filter_) {
              const uint64_t keep = self.currentRow() ? self.currentRow()->id : 0;
              self.rebuildView(keep);
            }
            self.notify(DataChange::Data);
          });
      link.unsubscribe = def.lookupDataset->unsubscriber(id);
    }
    lookups_.push_back(std::move(link));
  }
}

void Dataset::unbindLookups() {
  for (auto& link : lookups_)
    if (link.unsubscribe) link.unsubscribe();
  lookups_.clear();
}

Value Dataset::value(int fieldIndex) const {
  const Row* row = currentRow();
  // With no current row the result is null, even for a bad index.
  if (!row) return {};
  if (fieldIndex < 0 || fieldIndex >= fieldCount()) throw DataError("Field index out of range");
  return rowValue(*row, fieldIndex);
}

Value Dataset::savedValue(std::string_view fieldName) const {
  const int index = requireField(fieldName);
  const Row* row = currentRow();
  if (!row) return {};
  // With no edit pending on this row, the stored value is the saved one.
  if (!editBuffer_ || editBuffer_->rowId != row->id) return rowValue(*row, index);
  // A row being inserted has no saved values.
  if (editBuffer_->isInsert) return {};
  // Lookup fields are computed from the original values here, not from the edited ones.
  return rowValue(Row{row->id, editBuffer_->original}, index);
}

Value Dataset::valueAt(int row, int fieldIndex) const {
  // row is a 0-based view position, unlike the 1-based recNo.
  if (row < 0 || row >= recordCount()) throw DataError("Row out of range");
  if (fieldIndex < 0 || fieldIndex >= fieldCount()) throw DataError("Field index out of range");
  return rowValue(rows_[view_[row]], fieldIndex);
}

void Dataset::setValue(int fieldIndex, const Value& value) {
  if (state_ != DatasetState::Edit && state_ != DatasetState::Insert)
    throw DataError("Dataset not in edit or insert mode");
  if (fieldIndex < 0 || fieldIndex >= fieldCount()) throw DataError("Field index out of range");
  const FieldDef& def = fields_[fieldIndex];
  if (def.readOnly) throw DataError("Field '" + def.name + "' cannot be modified");
  Row* row = currentRow();
  // Fields of Unknown type keep the value as given; all others are converted to their type.
  row->values[fieldIndex] = def.type == FieldType::Unknown ? value : value.convertedTo(def.type);
  // Raising the version lets lookups that read this row see the change; the view is not rebuilt
  // until post.
  ++rowsVersion_;
  notify(DataChange::FieldValue);
}

// ---------------------------------------------------------------------------
// cursor

Dataset::Row* Dataset::currentRow() {
  // Null when the cursor is at -1 or beyond the view.
  if (current_ < 0 || current_ >= static_cast<int>(view_.size())) return nullptr;
  return &rows_[view_[current_]];
}

const Dataset::Row* Dataset::currentRow() const {
  return const_cast<Dataset*>(this)->currentRow();
}

int Dataset::recNo() const {
  // 1-based, and 0 when there is no current row.
  return current_ < 0 ? 0 : current_ + 1;
}

void Dataset::setCurrent(int position, bool fireScroll) {
  // Notices and afterScroll fire only on a real move, unless fireScroll forces them.
  const bool moved = position != current_;
  current_ = position;
  if (moved || fireScroll) {
    notify(DataChange::CurrentRow);
    if (events.afterScroll) events.afterScroll(*this);
  }
}

void Dataset::first() {
  if (!active()) return;
  checkBrowseMode();
  // On an empty view the cursor is -1, and bof and eof are both true.
  setCurrent(view_.empty() ? -1 : 0, false);
  bof_ = true;
  eof_ = view_.empty();
}

void Dataset::last() {
  if (!active()) return;
  checkBrowseMode();
  // On an empty view size minus one gives -1, so there is no current row.
  setCurrent(static_cast<int>(view_.size()) - 1, false);
  eof_ = true;
  bof_ = view_.empty();
}

void Dataset::next() {
  if (!active()) return;
  checkBrowseMode();
  // At the last row the cursor stays where it is and only eof is set, with no notice.
  if (current_ + 1 < static_cast<int>(view_.size())) {
    bof_ = eof_ = false;
    setCurrent(current_ + 1, false);
  } else {
    eof_ = true;
  }
}

void Dataset::prior() {
  if (!active()) return;
  checkBrowseMode();
  if (current_ > 0) {
    bof_ = eof_ = false;
    setCurrent(current_ - 1, false);
  } else {
    bof_ = true;
  }
}

void Dataset::moveTo(int recNo) {
  if (!active() || view_.empty()) return;
  checkBrowseMode();
  bof_ = eof_ = false;
  // Out-of-range numbers are clamped: with 10 rows, 0 gives index 0 and 99 gives index 9.
  setCurrent(std::clamp(recNo, 1, static_cast<int>(view_.size())) - 1, false);
}

bool Dataset::locate(std::string_view fieldName, const Value& value) {
  if (!active()) return false;
  // An unknown field throws even when nothing would match.
  const int index = requireField(fieldName);
  for (size_t p = 0; p < view_.size(); ++p) {
    if (sameKey(rowValue(rows_[view_[p]], index), value)) {
      // A pending edit is posted only when a match is found; with no match, both the cursor and
      // the edit stay as they are.
      checkBrowseMode();
      bof_ = eof_ = false;
      setCurrent(static_cast<int>(p), false);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// row identity

Dataset::Bookmark Dataset::bookmark() const {
  const Row* row = currentRow();
  return row ? row->id : kNoBookmark;
}

Dataset::Bookmark Dataset::bookmarkAt(int row) const {
  if (row < 0 || row >= recordCount()) return kNoBookmark;
  return rows_[view_[row]].id;
}

// Only rows in the current view count, so the bookmark of a filtered-out row is invalid.
bool Dataset::bookmarkValid(Bookmark bookmark) const {
  if (bookmark == kNoBookmark) return false;
  return std::any_of(view_.begin(), view_.end(),
                     [&](size_t index) { return rows_[index].id == bookmark; });
}

bool Dataset::gotoBookmark(Bookmark bookmark) {
  if (!active() || !bookmarkValid(bookmark)) return false;
  // If the row is already current, nothing is posted or moved.
  if (this->bookmark() == bookmark) return true;
  // Posting may rebuild the view, which is why the position is looked up afterwards.
  checkBrowseMode();
  // Posting may have rebuilt the rows' order: look the row up again.
  for (size_t p = 0; p < view_.size(); ++p) {
    if (rows_[view_[p]].id != bookmark) continue;
    bof_ = eof_ = false;
    setCurrent(static_cast<int>(p), false);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// editing

bool Dataset::canModify() const {
  return active() && !readOnly_;
}

void Dataset::setState(DatasetState state) {
  if (state_ == state) return;
  state_ = state;
  notify(DataChange::State);
}

void Dataset::checkBrowseMode() {
  // If post throws, the caller stops before making its move.
  if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) post();
}

void Dataset::edit() {
  // Calling edit again while editing or inserting does nothing.
  if (state_ == DatasetState::Edit || state_ == DatasetState::Insert) return;
  if (!active()) throw DataError("Cannot perform this operation on a closed dataset");
  if (!canModify()) throw DataError("Cannot modify a read-only dataset");
  // Editing an empty dataset starts a new row instead.
  if (view_.empty()) {
    append();
    return;
  }
  if (events.beforeEdit) events.beforeEdit(*this);
  // The current values are copied into the buffer; the row itself is then changed in place.
  editBuffer_ = EditBuffer{currentRow()->id, currentRow()->values, false};
  setState(DatasetState::Edit);
}

void Dataset::insert() {
  startNewRow(false);
}

void Dataset::append() {
  startNewRow(true);
}

void Dataset::startNewRow(bool atEnd) {
  if (!active()) throw DataError("Cannot perform this operation on a closed dataset");
  // The handler may reopen the dataset (with another month, say) before the
  // new row starts.
  if (events.beforeInsert) events.beforeInsert(*this);
  // Checked again because the handler may have closed the dataset.
  if (!active()) throw DataError("Cannot perform this operation on a closed dataset");
  // A pending edit is posted before the new row starts; if that post fails, no row is added.
  checkBrowseMode();
  if (!canModify()) throw DataError("Cannot modify a read-only dataset");
  // The new row always goes at the end of rows_; only its position in the view varies.
  rows_.push_back({nextRowId_++, std::vector<Value>(static_cast<size_t>(dataFieldCount_))});
  ++rowsVersion_;
  // With 5 rows and the cursor at 2, insert puts the row at 2 and moves the old one to 3; append,
  // or having no current row, puts it at 5.
  const int position = atEnd || current_ < 0 ? static_cast<int>(view_.size()) : current_;
  view_.insert(view_.begin() + position, rows_.size() - 1);
  current_ = position;
  bof_ = eof_ = false;
  editBuffer_ = EditBuffer{rows_.back().id, {}, true};
  setState(DatasetState::Insert);
  notify(DataChange::Data);
  notify(DataChange::CurrentRow);
  try {
    // If onNewRecord or fillNewRow throws, cancel removes the new row.
    if (events.onNewRecord) events.onNewRecord(*this);
    fillNewRow();
  } catch (...) {
    cancel();
    throw;
  }
  if (events.afterScroll) events.afterScroll(*this);
}

bool Dataset::modified() const {
  if (!editBuffer_) return false;
  // A new row counts as modified even when none of its fields were set.
  if (editBuffer_->isInsert) return true;
  const Row* row = currentRow();
  return row && row->values != editBuffer_->original;
}

void Dataset::post() {
  if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return;
  // An Abort raised here leaves the row, its values and the state as they are.
  if (events.beforePost) events.beforePost(*this);
  Row* row = currentRow();
  if (!row || row->id != editBuffer_->rowId) throw DataError("The edited row is not current");
  // The write receives a copy, and that copy is what is stored back into the row afterwards.
  std::vector<Value> values = row->values;
  if (editBuffer_->isInsert) {
    writeInsert(values);
  } else if (values != editBuffer_->original) {
    try {
      writeUpdate(editBuffer_->original, values);
    } catch (const RowChangedError&) {
      // Another session changed or deleted the row since it was read: the
      // change made on the old values is dropped and the rows are read anew,
      // so that what shows is what is stored.
      cancel();
      rereadAfterRefusedWrite();
      throw;
    }
  }
  row->values = std::move(values);
  ++rowsVersion_;
  const uint64_t id = row->id;
  editBuffer_.reset();
  // Without the edit buffer the row is no longer exempt from the filter, so it may move under the
  // sort order or drop out of the view.
  rebuildView(id);
  setState(DatasetState::Browse);
  notify(DataChange::Data);
  notify(DataChange::CurrentRow);
  if (events.afterPost) events.afterPost(*this);
}

void Dataset::rereadAfterRefusedWrite() {
  // The refusal is what the user must hear of; a failing re-read leaves the
  // rows as they were.
  try {
    // refresh can throw DataError as well as database errors; both are swallowed here.
    refresh();
  } catch (const std::exception&) {
  }
}

void Dataset::cancel() {
  if (state_ != DatasetState::Edit && state_ != DatasetState::Insert) return;
  // The buffer is copied before the reset, because it is still needed below.
  const EditBuffer buffer = *editBuffer_;
  editBuffer_.reset();
  const auto it =
      std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == buffer.rowId; });
  if (buffer.isInsert) {
    // Land on the row that followed the new one, or the last row.
    std::optional<uint64_t> keep;
    const int position = current_;
    // Example: a new row at position 2 of 5 keeps the row at 3; at position 4 it keeps the row at
    // 3; as the only row it keeps none, and the view falls back to the first row.
    if (position + 1 < static_cast<int>(view_.size()))
      keep = rows_[view_[position + 1]].id;
    else if (position > 0)
      keep = rows_[view_[position - 1]].id;
    if (it != rows_.end()) rows_.erase(it);
    ++rowsVersion_;
    rebuildView(keep);
    // Without the new row an empty list stands at both ends again.
    if (view_.empty()) bof_ = eof_ = true;
  } else if (it != rows_.end()) {
    it->values = buffer.original;
    ++rowsVersion_;
  }
  setState(DatasetState::Browse);
  notify(DataChange::Data);
  notify(DataChange::CurrentRow);
}

void Dataset::remove() {
  if (!active()) throw DataError("Cannot perform this operation on a closed dataset");
  // An unsaved new row is simply dropped, with no write to the database.
  if (state_ == DatasetState::Insert) {
    cancel();
    return;
  }
  // A pending edit is dropped, not posted.
  cancel();
  if (!canModify()) throw DataError("Cannot modify a read-only dataset");
  if (view_.empty()) throw DataError("Cannot perform this operation on an empty dataset");
  const uint64_t rowId = currentRow()->id;
  // Without beforeDelete the row is deleted at once.
  if (!events.beforeDelete) {
    deleteRowById(rowId);
    return;
  }
  // The continuation may arrive after a confirmation; it deletes the row
  // asked for, once, and nothing when that row or the dataset has gone.
  auto used = std::make_shared<bool>(false);
  ProceedDelete proceed = [weak = std::weak_ptr<Dataset*>(alive_), rowId, used] {
    // used is shared, so copies of the continuation still delete only once between them.
    if (*used) return;
    *used = true;
    if (auto alive = weak.lock(); alive && *alive) (*alive)->deleteRowById(rowId);
  };
  events.beforeDelete(*this, std::move(proceed));
}

void Dataset::deleteRowById(uint64_t rowId) {
  if (!active()) return;
  // Refused while editing, for instance when the continuation arrives after the user has started
  // another edit.
  if (state_ != DatasetState::Browse) throw DataError("Dataset is in edit or insert mode");
  const auto it =
      std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == rowId; });
  // If the row has already gone, nothing happens.
  if (it == rows_.end()) return;
  try {
    writeDelete(it->values);
  } catch (const RowChangedError&) {
    rereadAfterRefusedWrite();
    throw;
  }
  // Stay at the same position when the current row went, else on the row.
  std::optional<uint64_t> keep;
  // If the current row survives, the cursor stays on it; otherwise it moves to the row that
  // followed, or else the one before.
  const Row* current = currentRow();
  if (current && current->id != rowId) {
    keep = current->id;
  } else if (current_ >= 0) {
    if (current_ + 1 < static_cast<int>(view_.size()))
      keep = rows_[view_[current_ + 1]].id;
    else if (current_ > 0)
      keep = rows_[view_[current_ - 1]].id;
  }
  rows_.erase(
      std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.id == rowId; }));
  ++rowsVersion_;
  rebuildView(keep);
  // bof and eof are true only when the view is now empty.
  bof_ = eof_ = view_.empty();
  notify(DataChange::Data);
  notify(DataChange::CurrentRow);
  if (events.afterDelete) events.afterDelete(*this);
  if (events.afterScroll) events.afterScroll(*this);
}

// ---------------------------------------------------------------------------
// filter and sort

bool Dataset::rowVisible(const Row& row) const {
  if (!filtered_ || !filter_) return true;
  // The row being edited stays visible even when its new values no longer match, so the cursor
  // does not lose it mid-edit.
  if (editBuffer_ && editBuffer_->rowId == row.id) return true;
  const Value v = rowValue(row, requireField(filter_->fieldName));
  // Null never matches; a filter of ab matches xAByz.
  return !v.isNull() && containsFolded(v.asText(), filter_->text);
}

void Dataset::rebuildView(std::optional<uint64_t> keepRowId) {
  view_.clear();
  view_.reserve(rows_.size());
  // The view lists rows in rows_ order before sorting, so without a sort order a posted new row
  // moves to the end.
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rowVisible(rows_[i])) view_.push_back(i);
  if (!sortOrder_.empty()) {
    std::vector<int> indexes;
    for (const auto& key : sortOrder_) indexes.push_back(requireField(key.fieldName));
    // A stable sort keeps the fetch order among rows with equal keys.
    std::stable_sort(view_.begin(), view_.end(), [&](size_t a, size_t b) {
      for (size_t k = 0; k < indexes.size(); ++k) {
        int c = compareValues(rowValue(rows_[a], indexes[k]), rowValue(rows_[b], indexes[k]));
        // Each key may be descending on its own.
        if (sortOrder_[k].descending) c = -c;
        if (c != 0) return c < 0;
      }
      return false;
    });
  }
  // If the kept row is not in the view, the cursor goes to the first row, or -1 when the view is
  // empty.
  int position = view_.empty() ? -1 : 0;
  if (keepRowId) {
    for (size_t p = 0; p < view_.size(); ++p)
      if (rows_[view_[p]].id == *keepRowId) position = static_cast<int>(p);
  }
  current_ = position;
}

void Dataset::setFilter(std::optional<ContainsFilter> filter) {
  // The field is checked only on an active dataset; otherwise the next rebuild checks it.
  if (filter && active()) requireField(filter->fieldName);
  filter_ = std::move(filter);
  // While filtering is off, a new filter is only stored.
  if (filtered_ && active()) reapplyFilter();
}

void Dataset::setFiltered(bool on) {
  if (on == filtered_) return;
  if (on && filter_ && active()) requireField(filter_->fieldName);
  filtered_ = on;
  if (active()) reapplyFilter();
}

void Dataset::reapplyFilter() {
  // A pending edit is posted first, so the edited row loses its exemption from the filter.
  checkBrowseMode();
  const Row* row = currentRow();
  const std::optional<uint64_t> keep = row ? std::optional(row->id) : std::nullopt;
  rebuildView(keep);
  bof_ = eof_ = view_.empty();
  notify(DataChange::Data);
  // fireScroll forces the CurrentRow notice and afterScroll even when the position did not change.
  setCurrent(current_, true);
}

void Dataset::setSortOrder(std::vector<SortKey> keys) {
  // Every key is checked before anything is stored, so a bad key leaves the old order in place.
  if (active())
    for (const auto& key : keys) requireField(key.fieldName);
  sortOrder_ = std::move(keys);
  if (active()) {
    checkBrowseMode();
    const Row* row = currentRow();
    const std::optional<uint64_t> keep = row ? std::optional(row->id) : std::nullopt;
    rebuildView(keep);
    notify(DataChange::Data);
    setCurrent(current_, true);
  }
}

// ---------------------------------------------------------------------------
// fields

const FieldDef& Field::def() const {
  // A Field holds only its dataset and a column index, so it reads whatever column now sits at
  // that index.
  return dataset_->fieldDef(index_);
}
Value Field::value() const {
  return dataset_->value(index_);
}
void Field::setValue(const Value& value) const {
  dataset_->setValue(index_, value);
}

}  // namespace data
