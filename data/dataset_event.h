#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace data {

// What changed in a dataset, as its consumers are told.
enum class DataChange {
  Data,        // rows were fetched, closed, filtered, sorted, posted or deleted
  State,       // the state moved (inactive, browse, edit, insert)
  CurrentRow,  // another row became the current one
  FieldValue,  // a value of the current row changed while editing
};

using ObserverId = uint64_t;

// A list of observers that can be subscribed and unsubscribed while it is
// being notified.
template <typename... Args>
class ObserverList {
 public:
  using Callback = std::function<void(Args...)>;

  ObserverId subscribe(Callback callback) {
    const ObserverId id = nextId_++;
    callbacks_.emplace(id, std::move(callback));
    return id;
  }
  void unsubscribe(ObserverId id) { callbacks_.erase(id); }

  void notify(Args... args) {
    // Callbacks may subscribe or unsubscribe others; walk a snapshot of ids.
    std::vector<ObserverId> ids;
    ids.reserve(callbacks_.size());
    for (const auto& [id, callback] : callbacks_) ids.push_back(id);
    for (ObserverId id : ids) {
      auto it = callbacks_.find(id);
      if (it != callbacks_.end()) {
        Callback callback = it->second;
        callback(args...);
      }
    }
  }

 private:
  std::map<ObserverId, Callback> callbacks_;
  ObserverId nextId_ = 1;
};

}  // namespace data
