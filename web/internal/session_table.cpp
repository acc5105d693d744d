/*
 * Keeps the server's live sessions in a key-ordered map behind one mutex and decides, for each new
 * page, which anonymous session to evict. Every path that drops sessions (eviction in open,
 * remove, removeIdle, clear) moves the shared pointers out while locked and calls end() only after
 * releasing the lock. The texts served before any session module exists start from the registry's
 * page texts and can later be replaced through noteInvalidSessionMessage.
 */
#include "web/internal/session_table.h"

#include <algorithm>
#include <vector>

#include "web/internal/secure_random.h"

namespace web {

SessionTable::SessionTable(const Registry& registry, ServerModule& server)
    : registry_(registry),
      server_(server),
      invalidSessionMessage_(registry.pageTexts().invalidSessionMessage),
      pageTitle_(registry.pageTexts().title) {}

SessionTable::~SessionTable() {
  // Ends every session still listed, through the same unlock-then-end path as clear.
  clear();
}

std::shared_ptr<Session> SessionTable::open(const std::string& clientAddress) {
  const ServerSettings& s = server_.settings;
  // Negative settings are clamped to zero before the cast, so they cannot wrap to a huge size_t;
  // with maxSessions 0 the check in the other overload refuses every new page.
  return open(clientAddress, {static_cast<std::size_t>(std::max(0, s.maxSessions)),
                              static_cast<std::size_t>(std::max(0, s.maxAnonymousSessions)),
                              kAnonymousSessionsPerAddress});
}

std::shared_ptr<Session> SessionTable::open(const std::string& clientAddress,
                                            const Limits& limits) {
  // The identity and the Session are built before the lock is taken, so the locked section covers
  // only the map work.
  SessionIdentity identity;
  identity.key = randomHex(8);
  identity.secret = randomHex(32);
  identity.token = randomHex(32);
  identity.clientAddress = clientAddress;
  auto session = std::make_shared<Session>(registry_, server_, std::move(identity));
  std::shared_ptr<Session> evicted;
  {
    std::lock_guard lock(mutex_);
    std::size_t anonymous = 0;
    std::size_t anonymousHere = 0;
    const Session* oldest = nullptr;
    const Session* oldestHere = nullptr;
    auto older = [](const Session* s, const Session* than) {
      return !than || s->lastAccess() < than->lastAccess();
    };
    // Signed-in sessions are skipped entirely, so they are neither counted nor ever chosen as the
    // victim.
    for (const auto& [key, s] : sessions_) {
      if (s->signedIn()) continue;
      ++anonymous;
      if (older(s.get(), oldest)) oldest = s.get();
      if (s->identity().clientAddress != clientAddress) continue;
      ++anonymousHere;
      if (older(s.get(), oldestHere)) oldestHere = s.get();
    }
    const Session* victim = nullptr;
    // The per-address limit is checked first and picks that address's own oldest: with the limit
    // at 20 and 20 anonymous pages from this address, the 21st ends the oldest of those 20 even
    // when the server-wide counts are below their limits.
    if (anonymousHere >= limits.maxAnonymousPerAddress) {
      victim = oldestHere;
    } else if (anonymous >= limits.maxAnonymous || sessions_.size() >= limits.maxSessions) {
      victim = oldest;
    }
    // A victim frees one slot, so the page is refused only when the table stays full without it:
    // with maxSessions 100 and 100 signed-in sessions there is no victim, 100 >= 100, and null is
    // returned.
    if (sessions_.size() - (victim ? 1 : 0) >= limits.maxSessions) return nullptr;
    if (victim) {
      const auto it = sessions_.find(victim->key());
      // Moving the pointer out keeps the evicted session alive until end() runs after the lock is
      // released.
      evicted = std::move(it->second);
      sessions_.erase(it);
    }
    sessions_[session->key()] = session;
  }
  // Freed outside the table's lock (or by the request still holding it).
  if (evicted) evicted->end();
  return session;
}

std::shared_ptr<Session> SessionTable::find(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(key);
  if (it == sessions_.end()) return nullptr;
  return it->second;
}

void SessionTable::remove(const std::string& key) {
  std::shared_ptr<Session> freed;
  {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(key);
    if (it == sessions_.end()) return;
    freed = std::move(it->second);
    sessions_.erase(it);
  }
  freed->end();
  // The session is destroyed here, outside the table's lock, or by the last
  // request still holding it.
}

void SessionTable::removeIdle(Session::Clock::time_point now, std::chrono::milliseconds timeout) {
  std::vector<std::shared_ptr<Session>> freed;
  {
    std::lock_guard lock(mutex_);
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      const Session& s = *it->second;
      const std::chrono::milliseconds limit = s.idleLimit(timeout);
      // Each session derives its own idle limit from the given timeout; a session already ended is
      // dropped whatever its last access.
      if (now - it->second->lastAccess() > limit || it->second->ended()) {
        freed.push_back(std::move(it->second));
        it = sessions_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& s : freed) s->end();
}

void SessionTable::clear() {
  std::map<std::string, std::shared_ptr<Session>> freed;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the table in one step under the lock; the taken sessions are ended
    // afterwards.
    freed.swap(sessions_);
  }
  for (auto& [key, s] : freed) s->end();
}

std::size_t SessionTable::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

// Both texts share the table mutex because a live session may replace this text while other
// requests read it.
void SessionTable::noteInvalidSessionMessage(const std::string& text) {
  std::lock_guard lock(mutex_);
  invalidSessionMessage_ = text;
}

std::string SessionTable::pageTitle() const {
  std::lock_guard lock(mutex_);
  return pageTitle_;
}

std::string SessionTable::invalidSessionMessage() const {
  std::lock_guard lock(mutex_);
  return invalidSessionMessage_;
}

}  // namespace web
