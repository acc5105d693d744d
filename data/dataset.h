#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/dataset_event.h"
#include "data/field.h"
#include "data/lookup_field.h"
#include "data/value.h"

namespace data {

enum class DatasetState { Inactive, Browse, Edit, Insert };

// A row filter of one structured condition: the field's value, as text,
// contains the text (ASCII letters compared without case; every other
// character, % _ ' included, matches only itself).
struct ContainsFilter {
  std::string fieldName;
  std::string text;
};

// One key of a sort order over the fetched rows.
struct SortKey {
  std::string fieldName;
  bool descending = false;
};

class Dataset;

// Lets the delete asked by Dataset::remove() go ahead; may be called later
// (after a confirmation), at most once has effect.
using ProceedDelete = std::function<void()>;

// A row as one write sent it to the database: every data field's value in
// field order, before the write (empty for an insert) and after it (empty
// for a delete; an insert's generated key included).
enum class RowWriteKind { Insert, Update, Delete };
struct RowWrite {
  RowWriteKind kind = RowWriteKind::Insert;
  std::vector<Value> before;
  std::vector<Value> after;
};

// Record events. Raise Abort from a "before" handler to cancel the operation
// silently; the dataset stays as it was (an aborted post keeps the row in its
// edit or insert state with every value typed).
struct DatasetEvents {
  // Asked before a new row is started, an edit begins or the rows are
  // fetched again by refresh(); an Abort refuses the operation.
  std::function<void(Dataset&)> beforeInsert;
  std::function<void(Dataset&)> beforeEdit;
  std::function<void(Dataset&)> beforeRefresh;
  std::function<void(Dataset&)> onNewRecord;
  std::function<void(Dataset&)> beforePost;
  std::function<void(Dataset&)> afterPost;
  // Receives the continuation that deletes the row that was current when the
  // delete was asked; without a handler the row is deleted at once.
  std::function<void(Dataset&, ProceedDelete)> beforeDelete;
  std::function<void(Dataset&)> afterDelete;
  // Runs after a write's statement, in the same transaction: what it writes
  // is kept only with the row, and a throw undoes the write and fails the
  // post or delete. Not run for an edit that changed nothing.
  std::function<void(Dataset&, const RowWrite&)> duringWrite;
  std::function<void(Dataset&)> afterScroll;
  std::function<void(Dataset&)> afterOpen;
};

// A dataset: fetched rows with a cursor, states, an edit buffer, a row filter,
// a sort order, look-up fields and record events. Subclasses fetch the rows
// and write changes back.
class Dataset {
 public:
  Dataset();
  Dataset(const Dataset&) = delete;
  Dataset& operator=(const Dataset&) = delete;
  virtual ~Dataset();

  DatasetEvents events;

  // The dataset's name, such as its form's component name ("UniQuery1"); a
  // database error carries it to the log.
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // --- opening ---------------------------------------------------------
  void open();
  void close();
  bool active() const { return state_ != DatasetState::Inactive; }
  void setActive(bool on) { on ? open() : close(); }
  DatasetState state() const { return state_; }
  // Whether a row is being edited or inserted: changes not yet posted.
  bool editing() const { return state_ == DatasetState::Edit || state_ == DatasetState::Insert; }
  // Fetches the rows again, keeping the row filter, sort order and (by key
  // when known, else by position) the current row.
  void refresh();

  // --- fields ----------------------------------------------------------
  // Declares a look-up field; takes effect at the next open.
  void addLookupField(LookupFieldDef def);
  // The declaration of a look-up field by name without regard to case, or
  // null; views take the relation's list, key and shown field from it.
  const LookupFieldDef* lookupField(std::string_view name) const;
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  const FieldDef& fieldDef(int index) const { return fields_.at(index); }
  const std::vector<FieldDef>& fieldDefs() const { return fields_; }
  // Index of a field by name without regard to case, or -1.
  int fieldIndex(std::string_view name) const;
  // How the user knows a field (a grid's column title), for messages about
  // its value; kept across opens. Empty when none was declared.
  void setDisplayLabel(std::string fieldName, std::string label);
  std::string displayLabel(std::string_view fieldName) const;
  std::optional<Field> findField(std::string_view name);
  // Throws DataError "Field 'x' not found" when missing.
  Field fieldByName(std::string_view name);
  Field field(int index) { return Field(*this, index); }

  // Values of the current row (null when there is none).
  Value value(int fieldIndex) const;
  Value value(std::string_view fieldName) const { return value(requireField(fieldName)); }
  // The current row's value as it was read or last posted: an edit not yet
  // posted does not show here, and a row being inserted reads null.
  Value savedValue(std::string_view fieldName) const;
  // Value of a visible row (0-based position after filter and sort).
  Value valueAt(int row, int fieldIndex) const;
  // Sets a value of the current row, converted to the field's type; throws
  // DataError outside edit or insert state and for read-only fields.
  void setValue(int fieldIndex, const Value& value);
  void setValue(std::string_view fieldName, const Value& value) {
    setValue(requireField(fieldName), value);
  }

  // --- cursor ----------------------------------------------------------
  // Moves post a pending edit or insert first (as leaving a row does).
  void first();
  void prior();
  void next();
  void last();
  // Moves to a 1-based record number of the visible rows.
  void moveTo(int recNo);
  // Moves to the first visible row whose field equals the value; false and
  // no move when there is none.
  bool locate(std::string_view fieldName, const Value& value);
  bool bof() const { return bof_; }
  bool eof() const { return eof_; }
  // 1-based number of the current row among the visible rows; 0 when none.
  int recNo() const;
  // Rows visible after the filter (a new row being inserted included).
  int recordCount() const { return static_cast<int>(view_.size()); }
  bool isEmpty() const { return view_.empty(); }

  // --- row identity ----------------------------------------------------
  // A bookmark names one fetched row for as long as it lives: a deferred
  // action (a confirmation, a queued event) carries it to act on the row it
  // was meant for. A refetch makes new rows, so its earlier bookmarks are gone.
  using Bookmark = uint64_t;
  static constexpr Bookmark kNoBookmark = 0;
  // The current row's bookmark; kNoBookmark when there is none.
  Bookmark bookmark() const;
  // The bookmark of a visible row (0-based position after filter and sort).
  Bookmark bookmarkAt(int row) const;
  // True when the row still lives and is visible.
  bool bookmarkValid(Bookmark bookmark) const;
  // Moves to the row (a pending edit or insert is posted first, as by every
  // move); false and no move when the row is gone or not visible.
  bool gotoBookmark(Bookmark bookmark);

  // --- editing ---------------------------------------------------------
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool on) { readOnly_ = on; }
  // True when the dataset is open and may be written.
  virtual bool canModify() const;
  void edit();
  // Starts a new row before the current one (insert) or at the end (append).
  void insert();
  void append();
  void post();
  void cancel();
  // Deletes the current row after the before-delete event lets it go ahead.
  void remove();
  // True when a value of the row being edited differs from its value before.
  bool modified() const;

  // --- filter and sort -------------------------------------------------
  void setFilter(std::optional<ContainsFilter> filter);
  const std::optional<ContainsFilter>& filter() const { return filter_; }
  void setFiltered(bool on);
  bool filtered() const { return filtered_; }
  void setSortOrder(std::vector<SortKey> keys);
  const std::vector<SortKey>& sortOrder() const { return sortOrder_; }

  // --- consumers -------------------------------------------------------
  ObserverId subscribe(std::function<void(DataChange)> observer) {
    return observers_.subscribe(std::move(observer));
  }
  void unsubscribe(ObserverId id) { observers_.unsubscribe(id); }
  // Unsubscribes later; safe to call after this dataset is gone.
  std::function<void()> unsubscriber(ObserverId id) const { return observers_.unsubscriber(id); }

 protected:
  // One fetched row; `id` stays the same while the row lives.
  struct Row {
    uint64_t id = 0;
    std::vector<Value> values;  // data fields only
  };
  struct Fetched {
    std::vector<FieldDef> fields;  // data fields
    std::vector<std::vector<Value>> rows;
  };

  // Fetches the rows of the dataset; field types decide the values' kinds.
  virtual Fetched fetchRows() = 0;
  // Writes a posted row; may fill in generated values (identity, refreshed
  // columns) in `values`.
  virtual void writeInsert(std::vector<Value>& values) = 0;
  virtual void writeUpdate(const std::vector<Value>& original, std::vector<Value>& values) = 0;
  virtual void writeDelete(const std::vector<Value>& values) = 0;
  // Field indexes that identify a row across a refresh; empty when none.
  virtual std::vector<int> keyFieldIndexes() const { return {}; }
  // Values a new row receives after the on-new-record event (master link).
  virtual void fillNewRow() {}
  // Called after the fields are known, before the first notification.
  virtual void afterFieldsKnown() {}

  int requireField(std::string_view name) const;
  FieldDef& mutableFieldDef(int index) { return fields_.at(index); }
  void notify(DataChange change) {
    ++rowsVersion_;  // any change may touch the rows that look-ups index
    observers_.notify(change);
  }
  // Fetches anew and lands on the first row (used by master links). Rows
  // that cannot be fetched leave the dataset open and empty: rows of an
  // earlier fetch never stay on show under a new condition.
  void refetch();

 private:
  struct EditBuffer {
    uint64_t rowId = 0;
    std::vector<Value> original;  // empty for a new row
    bool isInsert = false;
  };
  struct LookupLink {
    LookupFieldDef def;
    int keyIndex = -1;
    std::function<void()> unsubscribe;
    // Rows of the look-up dataset by their key as text (the first row of a
    // key wins), valid while that dataset's rowsVersion_ stays the same.
    mutable std::unordered_map<std::string, size_t> index;
    mutable uint64_t indexVersion = 0;
  };

  void loadRows(Fetched fetched);
  Fetched fetchOrEmpty();
  void rebuildView(std::optional<uint64_t> keepRowId);
  // Rebuilds the visible rows after the filter changed, staying on the same row
  // where it still shows.
  void reapplyFilter();
  bool rowVisible(const Row& row) const;
  Value rowValue(const Row& row, int fieldIndex) const;
  Value lookupValue(const LookupLink& link, const Row& row) const;
  Row* currentRow();
  const Row* currentRow() const;
  void setCurrent(int position, bool fireScroll);
  void startNewRow(bool atEnd);
  void checkBrowseMode();
  void setState(DatasetState state);
  void deleteRowById(uint64_t rowId);
  // Reads the rows anew after the database refused a write because the row
  // was no longer as read.
  void rereadAfterRefusedWrite();
  void bindLookups();
  void unbindLookups();

  std::string name_;
  std::vector<FieldDef> fields_;
  std::vector<Row> rows_;
  std::vector<size_t> view_;  // indexes into rows_, after filter and sort
  int current_ = -1;          // position in view_
  bool bof_ = true;
  bool eof_ = true;
  DatasetState state_ = DatasetState::Inactive;
  std::optional<EditBuffer> editBuffer_;
  bool readOnly_ = false;
  std::optional<ContainsFilter> filter_;
  bool filtered_ = false;
  std::vector<SortKey> sortOrder_;
  std::vector<LookupFieldDef> lookupDefs_;
  std::vector<std::pair<std::string, std::string>> displayLabels_;  // field, label
  std::vector<LookupLink> lookups_;
  int dataFieldCount_ = 0;
  uint64_t nextRowId_ = 1;
  uint64_t rowsVersion_ = 1;  // changes whenever rows or their values may have
  ObserverList<DataChange> observers_;
  // Shared with pending delete continuations, so that a late proceed() after
  // the dataset is gone does nothing.
  std::shared_ptr<Dataset*> alive_;
};

}  // namespace data
