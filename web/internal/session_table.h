#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "web/internal/session.h"

namespace web {

// The live sessions of the server by public key. The table's lock guards only
// the map: events run under each session's own lock, so sessions never wait
// for one another.
class SessionTable {
 public:
  SessionTable(const Registry& registry, ServerModule& server);
  ~SessionTable();

  // How many sessions may live at once.
  struct Limits {
    std::size_t maxSessions;
    // Sessions nobody has signed in to, server-wide and per client address.
    std::size_t maxAnonymous;
    std::size_t maxAnonymousPerAddress;
  };
  // Makes a session for a new page, in one step with the checks. A page that
  // would pass a limit ends the least recently used session nobody signed in
  // to (the client address's own when its limit is the one reached); a
  // signed-in session never ends for a newcomer, so the page is refused
  // (null) only when signed-in sessions fill maxSessions.
  std::shared_ptr<Session> open(const std::string& clientAddress, const Limits& limits);
  // The same with the limits of the server's settings: the one door for a
  // new page, the browser's and the test client's alike.
  std::shared_ptr<Session> open(const std::string& clientAddress);
  // Anonymous pages one client address may hold; a further page ends its oldest.
  static constexpr std::size_t kAnonymousSessionsPerAddress = 20;
  std::shared_ptr<Session> find(const std::string& key) const;
  // Ends and frees a session (its forms, module and cache folder).
  void remove(const std::string& key);
  // Ends sessions without a request for longer than the time-out. A page
  // whose browser never sent its first request (a real page sends it at once)
  // is ended after kFirstRequestTimeout, so that fetching pages alone cannot
  // hold the session table full for a whole time-out.
  void removeIdle(Session::Clock::time_point now, std::chrono::milliseconds timeout);
  static constexpr std::chrono::seconds kFirstRequestTimeout = Session::kFirstRequestTimeout;
  // A session nobody has signed in to ends after this long without a request.
  static constexpr std::chrono::seconds kAnonymousTimeout = Session::kAnonymousTimeout;
  // Ends every session (server shutdown).
  void clear();
  std::size_t size() const;

  // The invalid-session text of the session module, for requests that name
  // a session that no longer exists.
  std::string invalidSessionMessage() const;
  // The page title of a new session's first page (the session module's).
  std::string pageTitle() const;
  // Records the text a live session's module gives.
  void noteInvalidSessionMessage(const std::string& text);

 private:
  const Registry& registry_;
  ServerModule& server_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Session>> sessions_;
  std::string invalidSessionMessage_;
  std::string pageTitle_;
};

}  // namespace web
