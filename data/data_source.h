#pragma once

#include <functional>

#include "data/dataset.h"
#include "data/dataset_event.h"

namespace data {

// Links a dataset to its consumers (grids, edit boxes, navigators, actions,
// detail datasets) and tells them of data, state and current-row changes.
class DataSource {
 public:
  DataSource() = default;
  explicit DataSource(Dataset* dataset) { setDataset(dataset); }
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;
  ~DataSource() { setDataset(nullptr); }

  Dataset* dataset() const { return dataset_; }
  // Re-links to another dataset (or none); consumers are told DataChange::Data.
  void setDataset(Dataset* dataset);

  // When on, a consumer's value change puts a browsing dataset into edit state.
  bool autoEdit() const { return autoEdit_; }
  void setAutoEdit(bool on) { autoEdit_ = on; }

  // Sets a field of the current row on behalf of a consumer: starts editing
  // first when autoEdit is on; otherwise the dataset must already be editing.
  void setFieldValue(std::string_view fieldName, const Value& value);

  // Decides, for the user's moves of the current row (a grid's row, a
  // navigator's button), whether the move runs now, later (once a question
  // is answered) or not at all; without a guard every move runs at once.
  using MoveGuard = std::function<void(std::function<void()> move)>;
  void setMoveGuard(MoveGuard guard) { moveGuard_ = std::move(guard); }
  void requestMove(std::function<void()> move) const {
    if (moveGuard_) {
      moveGuard_(std::move(move));
    } else {
      move();
    }
  }

  ObserverId subscribe(std::function<void(DataChange)> observer) {
    return observers_.subscribe(std::move(observer));
  }
  void unsubscribe(ObserverId id) { observers_.unsubscribe(id); }
  // Unsubscribes later; safe to call after this data source is gone.
  std::function<void()> unsubscriber(ObserverId id) const { return observers_.unsubscriber(id); }

 private:
  Dataset* dataset_ = nullptr;
  std::function<void()> unsubscribeDataset_;
  bool autoEdit_ = true;
  MoveGuard moveGuard_;
  ObserverList<DataChange> observers_;
};

}  // namespace data
