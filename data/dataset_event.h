#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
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
    const ObserverId id = state_->nextId++;
    state_->callbacks.emplace(id, std::move(callback));
    return id;
  }
  void unsubscribe(ObserverId id) { state_->callbacks.erase(id); }
  // A call that unsubscribes later and does nothing once the list is gone,
  // so the subscriber need not outlive, nor be outlived by, the list.
  std::function<void()> unsubscriber(ObserverId id) const {
    return [weak = std::weak_ptr<State>(state_), id] {
      if (auto state = weak.lock()) state->callbacks.erase(id);
    };
  }

  // Every observer hears the change even when one of them fails; the first
  // failure is raised again once all have been told, so that one consumer's
  // refusal does not leave the others showing a state that has gone.
  void notify(Args... args) {
    // Callbacks may subscribe or unsubscribe others; walk a snapshot of ids
    // and keep the state alive should the owner go away meanwhile.
    auto state = state_;
    std::vector<ObserverId> ids;
    ids.reserve(state->callbacks.size());
    for (const auto& entry : state->callbacks) ids.push_back(entry.first);
    std::exception_ptr failure;
    for (ObserverId id : ids) {
      auto it = state->callbacks.find(id);
      if (it != state->callbacks.end()) {
        Callback callback = it->second;
        try {
          callback(args...);
        } catch (...) {
          if (!failure) failure = std::current_exception();
        }
      }
    }
    if (failure) std::rethrow_exception(failure);
  }

 private:
  struct State {
    std::map<ObserverId, Callback> callbacks;
    ObserverId nextId = 1;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace data
