#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "web/server_module.h"

namespace web {

// An open client connection as the registry sees it.
class Connection {
 public:
  virtual ~Connection() = default;
  // Closes the connection from any thread.
  virtual void closeNow() = 0;
};

// The open connections: admits a peer's new connection within its limit,
// knows every connection that lives, and closes them all when the server
// stops. Any thread.
class ConnectionRegistry {
 public:
  explicit ConnectionRegistry(const ServerSettings& settings) : settings_(settings) {}

  // Counts a new connection from the peer unless the peer holds too many
  // (the trusted proxy carries every client's connections and has no limit).
  bool admit(const std::string& peer);
  // Records an admitted connection once it lives; release() forgets it and
  // gives its peer's place back.
  void track(Connection* c, const std::weak_ptr<Connection>& weak);
  void release(Connection* c, const std::string& peer);
  // From now on no connection reads another request or keeps itself alive;
  // every open connection is closed.
  void closeAll();
  bool closing() const { return closing_.load(); }
  std::size_t openCount() const;

 private:
  const ServerSettings& settings_;
  std::atomic<bool> closing_{false};
  mutable std::mutex mutex_;
  std::map<std::string, int> perAddress_;
  std::unordered_map<Connection*, std::weak_ptr<Connection>> open_;
};

}  // namespace web
