#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "web/component.h"
#include "web/form.h"
#include "web/framework.h"
#include "web/message_box.h"
#include "web/registry.h"

namespace web {

// Who the session is to the browser: its public key (names the session in
// headers and URLs), its secret id (the cookie) and the page's token.
struct SessionIdentity {
  std::string key;
  std::string secret;
  std::string token;
  std::string clientAddress = "127.0.0.1";
};

// One browser session: its session module, its open forms and its queued
// message boxes. Events run one at a time under the session's own lock;
// handle() is the single event interface, used by the HTTP server and by the
// in-process test client alike.
class Session {
 public:
  using Clock = std::chrono::steady_clock;

  Session(const Registry& registry, ServerModule& server, SessionIdentity identity);
  // Frees the forms, then the session module, then the cache folder.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The session whose code runs on this thread, or null.
  static Session* current();

  const SessionIdentity& identity() const { return identity_; }
  const std::string& key() const { return identity_.key; }
  SessionModule* module() const { return module_.get(); }
  ServerModule& server() const { return server_; }

  // Runs one request of the browser: {"seq", "init", "events": [{"c","e","a"}]}
  // and answers {"seq", "title", "ops", "boxes", "ended"}. A repeated seq
  // gets the earlier answer again, so a retried request never runs twice.
  Json handle(const Json& request);

  // Runs application code as an event does: an abort is silent, another
  // error ends the step and is shown to the user in an error box.
  void runGuarded(const std::function<void()>& step);

  // Queues a box for the browser (see MessageDlg).
  void queueBox(const std::string& text, MsgDlgType type, const MsgDlgButtons& buttons,
                BoxAnswer answer, BoxLook look = {});

  // Reserves a new, unguessable file name with the extension in the
  // session's cache folder (made when missing); the file itself is not made.
  CacheFile newCacheFile(const std::string& extension);
  // The path of a cache file of this session by its URL name, if it exists.
  std::optional<std::filesystem::path> cacheFile(const std::string& fileName) const;
  std::filesystem::path cacheFolder() const;

  // The forms open now, the front one last.
  const std::vector<std::unique_ptr<Form>>& forms() const { return forms_; }
  bool ended() const { return ended_.load(); }
  // Whether closing the browser page ends the session (the module's choice).
  bool terminateOnBrowserClose() const { return terminateOnClose_.load(); }
  // Ends the session from outside (browser closed, time-out, shutdown).
  void end() { ended_ = true; }
  Clock::time_point lastAccess() const { return lastAccess_.load(); }
  // Whether the browser has sent any request to the session since its page.
  bool everHandled() const { return everHandled_.load(); }
  // Whether the login form closed with mrOk (or there was none).
  bool signedIn() const { return signedIn_.load(); }
  void touch() { lastAccess_ = Clock::now(); }
  // How long the session may stay without a request before it ends, given
  // the server's time-out: shorter before the first request and before
  // sign-in, so that pages nobody uses cannot hold the server.
  std::chrono::milliseconds idleLimit(std::chrono::milliseconds timeout) const;
  static constexpr std::chrono::seconds kFirstRequestTimeout{60};
  static constexpr std::chrono::seconds kAnonymousTimeout{120};

 private:
  friend class CurrentSession;
  void start();
  void showForm(const FormFactory& factory);
  void dispatch(const Json& event);
  void answerBox(int boxId, int result);
  void closeFinishedForms(Json& ops);
  // Runs application code, turning what escapes it into an error box.
  template <class F>
  void guarded(F&& step);
  // Logs the message and shows `shown` (the message itself when empty).
  void reportError(const std::string& message, const std::string& origin = {},
                   const std::string& shown = {});
  Json renderAll();

  const Registry& registry_;
  ServerModule& server_;
  SessionIdentity identity_;
  std::mutex mutex_;
  std::atomic<Clock::time_point> lastAccess_;
  std::atomic<bool> everHandled_{false};
  std::atomic<bool> signedIn_{false};
  std::atomic<bool> ended_{false};
  std::atomic<bool> terminateOnClose_{true};
  bool started_ = false;
  std::string endMessage_;
  std::unique_ptr<SessionModule> module_;
  std::vector<std::unique_ptr<Form>> forms_;
  std::vector<std::string> newForms_;
  std::vector<MessageBox> boxes_;
  // Answers awaited, with the form that was in front when the box came; a
  // form that closes takes its awaited answers with it.
  struct Awaited {
    std::string formId;
    BoxAnswer answer;
  };
  std::map<int, Awaited> waiting_;
  int nextBoxId_ = 0;
  long long lastSeq_ = -1;
  Json lastResponse_;
};

// Makes a session current on this thread for the scope's lifetime.
class CurrentSession {
 public:
  explicit CurrentSession(Session* session);
  ~CurrentSession();
  CurrentSession(const CurrentSession&) = delete;
  CurrentSession& operator=(const CurrentSession&) = delete;

 private:
  Session* previous_;
};

// Runs a handler in the current session's guard (directly outside a session).
void runHandler(const std::function<void()>& step);

// The text the browser shows after the login form closed without mrOk.
inline constexpr const char* kSessionEndedMessage = "สิ้นสุดการใช้งานแล้ว";

}  // namespace web
