/*
 * Runs a browser session. handle() takes each request under the session's mutex, makes the session
 * current on the thread and starts the module and first form on first use. It then dispatches
 * events to the front form or to awaited box answers, closes forms that have a modal result, and
 * returns form operations and queued boxes. Application code runs inside guarded, which turns
 * exceptions into error boxes. Free functions such as clientAddress, newCacheFile and writeLog
 * reach the session through the thread-local pointer that CurrentSession sets and restores.
 */
#include "web/internal/session.h"

#include <exception>
#include <stdexcept>
#include <system_error>

#include "data/errors.h"
#include "web/error_texts.h"
#include "web/internal/error_text.h"
#include "web/internal/secure_random.h"

namespace web {
namespace {

// Per thread, so each worker sees only the session whose request it runs; null outside any
// session.
thread_local Session* tCurrent = nullptr;

bool validExtension(const std::string& ext) {
  // Extensions are 1 to 8 lowercase letters or digits, so "png" passes while "PNG", "tar.gz" or
  // "../x" do not.
  if (ext.empty() || ext.size() > 8) return false;
  for (char c : ext) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool validCacheName(const std::string& name) {
  auto dot = name.find('.');
  // Exactly 32 hex digits, a dot and a valid extension, the shape newCacheFile makes from
  // randomHex(16); separators and ".." cannot pass.
  if (dot != 32 || name.size() > 32 + 1 + 8) return false;
  for (std::size_t i = 0; i < dot; ++i) {
    char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return validExtension(name.substr(dot + 1));
}

}  // namespace

// Keeping the previous pointer lets nested scopes restore the outer session on exit.
CurrentSession::CurrentSession(Session* session) : previous_(tCurrent) {
  tCurrent = session;
}
CurrentSession::~CurrentSession() {
  tCurrent = previous_;
}

Session* Session::current() {
  return tCurrent;
}

std::string clientAddress() {
  Session* s = Session::current();
  // Outside a session the loopback address is returned.
  return s ? s->identity().clientAddress : std::string("127.0.0.1");
}

SessionModule* currentSessionModule() {
  Session* s = Session::current();
  return s ? s->module() : nullptr;
}

CacheFile newCacheFile(const std::string& extension) {
  Session* s = Session::current();
  // Outside a session there is no cache folder, so this throws.
  if (!s) throw std::logic_error("a cache file needs a session");
  return s->newCacheFile(extension);
}

void writeLog(const std::string& text) {
  if (Session* s = Session::current()) s->server().log().write(text);
}

Session::Session(const Registry& registry, ServerModule& server, SessionIdentity identity)
    : registry_(registry),
      server_(server),
      identity_(std::move(identity)),
      lastAccess_(Clock::now()) {}

Session::~Session() {
  // Taking the lock makes destruction wait for a running handle(); the session is made current
  // while forms and module are freed.
  std::lock_guard lock(mutex_);
  CurrentSession scope(this);
  waiting_.clear();
  while (!forms_.empty()) forms_.pop_back();
  module_.reset();
  std::error_code ignored;
  // Errors removing the folder are ignored.
  std::filesystem::remove_all(cacheFolder(), ignored);
}

std::filesystem::path Session::cacheFolder() const {
  return server_.tempFolderPath() / "sessions" / identity_.key;
}

CacheFile Session::newCacheFile(const std::string& extension) {
  if (!validExtension(extension)) throw std::invalid_argument("unsupported file extension");
  std::filesystem::create_directories(cacheFolder());
  const std::string name = randomHex(16) + "." + extension;
  // Pairs the file's disk path with its URL /cache/<key>/<name>.
  return {cacheFolder() / name, "/cache/" + identity_.key + "/" + name};
}

std::optional<std::filesystem::path> Session::cacheFile(const std::string& fileName) const {
  if (!validCacheName(fileName)) return std::nullopt;
  std::filesystem::path p = cacheFolder() / fileName;
  std::error_code ec;
  // A well-formed name that was never written yields nothing; ec keeps filesystem errors from
  // throwing.
  if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
  return p;
}

void Session::queueBox(const std::string& text, MsgDlgType type, const MsgDlgButtons& buttons,
                       BoxAnswer answer, BoxLook look) {
  MessageBox box;
  // Box ids start at 1 in each session.
  box.id = ++nextBoxId_;
  box.type = type;
  box.text = text;
  box.buttons = buttons;
  box.awaitsAnswer = static_cast<bool>(answer);
  box.captions = std::move(look.captions);
  box.focused = look.focused;
  if (answer)
    waiting_[box.id] = {forms_.empty() ? std::string() : forms_.back()->id(), std::move(answer)};
  boxes_.push_back(std::move(box));
}

std::chrono::milliseconds Session::idleLimit(std::chrono::milliseconds timeout) const {
  // With a 30-minute server time-out, a session without a request yet gets 60 seconds, one not
  // signed in gets 120 seconds and a signed-in one gets the full 30 minutes.
  if (!everHandled()) return std::min<std::chrono::milliseconds>(timeout, kFirstRequestTimeout);
  if (!signedIn()) return std::min<std::chrono::milliseconds>(timeout, kAnonymousTimeout);
  return timeout;
}

template <class F>
void Session::guarded(F&& step) {
  try {
    step();
  } catch (const data::Abort&) {
    // An abort ends the handler without a word.
  } catch (const std::exception& e) {
    reportError(e.what(), data::errorOrigin(e), errorTextFor(e));
  } catch (...) {
    reportError("Unknown error");
  }
}

void Session::runGuarded(const std::function<void()>& step) {
  guarded(step);
}

void runHandler(const std::function<void()>& step) {
  if (Session* s = Session::current()) {
    s->runGuarded(step);
  } else {
    // Without a session there is no box to show, so exceptions reach the caller.
    step();
  }
}

void Session::reportError(const std::string& message, const std::string& origin,
                          const std::string& shown) {
  // The log always gets the full message and its origin.
  server_.log().write("Error in session " + identity_.key + ": " + message +
                      (origin.empty() ? "" : " (" + origin + ")"));
  // Before sign-in the visitor is anonymous: the box names what failed, not
  // where the server keeps its files.
  const std::string& text = shown.empty() ? message : shown;
  queueBox(signedIn_ ? text : withoutFilePaths(text, server_.startPath()), mtError, {mbOK}, {});
}

void Session::start() {
  started_ = true;
  try {
    // A failing module is caught here rather than by guarded; the session ends at once with an
    // error box.
    module_ = registry_.makeSessionModule(server_);
    terminateOnClose_ = module_->TerminateOnBrowserClose;
    module_->created();
  } catch (const std::exception& e) {
    // The session cannot start without its module; the browser learns why.
    server_.log().write("Session " + identity_.key + " could not start: " + e.what());
    queueBox(withoutFilePaths(e.what(), server_.startPath()), mtError, {mbOK}, {});
    endMessage_ = kSessionEndedMessage;
    ended_ = true;
    return;
  }
  const FormFactory& login = registry_.loginForm();
  // Without a login form the session counts as signed in and opens the main form directly.
  if (!login) signedIn_ = true;
  showForm(login ? login : registry_.mainForm());
}

void Session::showForm(const FormFactory& factory) {
  if (!factory || !module_) return;
  Form* form = nullptr;
  guarded([&] {
    forms_.push_back(factory(*module_));
    form = forms_.back().get();
    form->formatSettings_ = &module_->formatSettings();
  });
  // A factory that threw has already queued an error box, and nothing is recorded.
  if (!form) return;
  // Recorded as new so handle() sends the whole form instead of its changes.
  newForms_.push_back(form->id());
  if (form->OnCreate) guarded([&] { form->OnCreate(form); });
}

void Session::dispatch(const Json& event) {
  if (!event.is_object()) return;
  const std::string target = event.value("c", "");
  const std::string name = event.value("e", "");
  // Read in place: arguments are never copied.
  static const Json kNoArguments = Json::object();
  const auto a = event.find("a");
  const Json& args = a != event.end() ? *a : kNoArguments;
  if (target == "box") {
    // A missing or zero box id is ignored; a missing result counts as mrNone.
    if (name == "answer" && args.value("box", 0) > 0) {
      answerBox(args.value("box", 0), args.value("result", static_cast<int>(mrNone)));
    }
    return;
  }
  // A page's keep-alive: the request itself has touched the session.
  if (target == "session") return;
  if (forms_.empty()) return;
  // Only the form in front takes events, and only from components the user
  // can reach: a hidden or disabled control cannot be driven by a crafted
  // request.
  Component* component = forms_.back()->findById(target);
  if (!component || !component->interactive()) return;
  guarded([&] { component->handleEvent(name, args); });
}

void Session::answerBox(int boxId, int result) {
  auto it = waiting_.find(boxId);
  // An unknown or already answered id is ignored, so a repeated answer runs its callback once.
  if (it == waiting_.end()) return;
  BoxAnswer answer = std::move(it->second.answer);
  // The entry is removed before the callback runs.
  waiting_.erase(it);
  guarded([&] { answer(result); });
}

void Session::closeFinishedForms(Json& ops) {
  // Pops while the front form has a modal result, so if the top two forms are both finished, both
  // close.
  while (!forms_.empty() && forms_.back()->modalResult() != mrNone) {
    std::unique_ptr<Form> closing = std::move(forms_.back());
    forms_.pop_back();
    const int result = closing->modalResult();
    const bool wasLogin = dynamic_cast<LoginForm*>(closing.get()) != nullptr;
    ops.push_back({{"op", "close"}, {"id", closing->id()}});
    // Boxes awaited by the closing form lose their answers.
    std::erase_if(waiting_,
                  [&](const auto& entry) { return entry.second.formId == closing->id(); });
    std::erase(newForms_, closing->id());
    closing.reset();
    // Only a login form closing with mrOk signs in and opens the main form.
    if (wasLogin && result == mrOk) {
      signedIn_ = true;
      showForm(registry_.mainForm());
    }
  }
  // With no form left the session ends with the standard message.
  if (forms_.empty() && !ended_) {
    endMessage_ = kSessionEndedMessage;
    ended_ = true;
  }
}

Json Session::renderAll() {
  Json ops = Json::array();
  // A reset comes first, then every open form rendered whole, bottom to top, with its pending
  // changes cleared.
  ops.push_back({{"op", "reset"}});
  for (auto& form : forms_) {
    form->syncTree();
    ops.push_back({{"op", "form"}, {"node", form->render()}});
    form->clearChanges();
  }
  newForms_.clear();
  return ops;
}

Json Session::handle(const Json& request) {
  std::lock_guard lock(mutex_);
  touch();
  // Set before the session starts, so idleLimit drops the first-request limit from now on.
  everHandled_ = true;
  const long long seq = request.value("seq", -1LL);
  // Two requests both with seq 5 get the same answer, and the second runs no events; a missing seq
  // (-1) is never replayed.
  if (seq >= 0 && seq == lastSeq_) return lastResponse_;

  CurrentSession scope(this);
  Json ops = Json::array();
  const bool init = request.value("init", false);
  if (!started_) start();
  if (!ended_) {
    if (init) ops = renderAll();
    if (request.contains("events") && request["events"].is_array()) {
      for (const auto& event : request["events"]) {
        // Events after the session ended within the batch are skipped.
        if (ended_) break;
        // A malformed argument ends its event with an error box; the
        // batch's answer and sequence number are kept.
        guarded([&] { dispatch(event); });
        // Forms close after each event, so the next event goes to whichever form is then in front.
        closeFinishedForms(ops);
      }
    }
    closeFinishedForms(ops);
    for (auto& form : forms_) {
      form->syncTree();
      // Forms opened during this request are sent whole; the others send only their changes.
      if (std::find(newForms_.begin(), newForms_.end(), form->id()) != newForms_.end()) {
        ops.push_back({{"op", "form"}, {"node", form->render()}});
        form->clearChanges();
      } else {
        form->collectChanges(ops);
      }
    }
    newForms_.clear();
  }

  Json boxes = Json::array();
  for (const auto& box : boxes_) {
    Json buttons = Json::array();
    for (std::size_t i = 0; i < box.buttons.size(); ++i) {
      const MsgDlgBtn b = box.buttons[i];
      const bool ownCaption = i < box.captions.size() && !box.captions[i].empty();
      buttons.push_back({{"caption", ownCaption ? box.captions[i] : buttonCaption(b)},
                         {"result", buttonResult(b)}});
    }
    boxes.push_back({{"id", box.id},
                     {"type", dialogTypeName(box.type)},
                     {"text", box.text},
                     {"awaits", box.awaitsAnswer},
                     {"focused", box.focused},
                     {"buttons", std::move(buttons)}});
  }
  // Boxes are sent once; awaited answers stay in waiting_ until answered.
  boxes_.clear();

  Json response = {{"seq", seq}, {"ops", std::move(ops)}, {"boxes", std::move(boxes)}};
  // Without a module (start failed) the server's own title is used.
  response["title"] = module_ ? registry_.pageTexts().title : server_.settings.title;
  if (module_) response["invalidSessionMessage"] = registry_.pageTexts().invalidSessionMessage;
  // The page warns before the session ends for want of use.
  response["idleMs"] =
      idleLimit(std::chrono::milliseconds(server_.settings.sessionTimeoutMs)).count();
  if (ended_) {
    response["ended"] = {{"message", endMessage_.empty() ? kSessionEndedMessage : endMessage_}};
  }
  lastSeq_ = seq;
  lastResponse_ = response;
  // A long handler does not count as idle time.
  touch();
  return response;
}

}  // namespace web
