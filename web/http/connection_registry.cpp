/*
 * Counts connections per peer address and maps each live connection to a weak pointer, both under
 * one mutex; admit comes before track, and release undoes both.
 */
#include "web/http/connection_registry.h"

#include <vector>

#include "web/http/peer_address.h"

namespace web {

bool ConnectionRegistry::admit(const std::string& peer) {
  std::lock_guard lock(mutex_);
  int& count = perAddress_[peer];
  // operator[] creates a zero entry for a new peer, so a refused peer with no connections is
  // erased again.
  if (count >= settings_.maxConnectionsPerAddress && !sameAddress(settings_.trustedProxy, peer)) {
    if (count == 0) perAddress_.erase(peer);
    return false;
  }
  ++count;
  return true;
}

void ConnectionRegistry::track(Connection* c, const std::weak_ptr<Connection>& weak) {
  std::lock_guard lock(mutex_);
  open_[c] = weak;
}

void ConnectionRegistry::release(Connection* c, const std::string& peer) {
  std::lock_guard lock(mutex_);
  open_.erase(c);
  auto it = perAddress_.find(peer);
  // A peer's entry goes once its count falls to zero.
  if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
}

void ConnectionRegistry::closeAll() {
  closing_ = true;
  std::vector<std::shared_ptr<Connection>> all;
  {
    std::lock_guard lock(mutex_);
    for (auto& [c, weak] : open_) {
      // Connections already destroyed are skipped.
      if (auto alive = weak.lock()) all.push_back(std::move(alive));
    }
  }
  // Closed outside the lock: a connection freed here releases itself.
  for (auto& c : all) c->closeNow();
}

std::size_t ConnectionRegistry::openCount() const {
  std::lock_guard lock(mutex_);
  return open_.size();
}

}  // namespace web
