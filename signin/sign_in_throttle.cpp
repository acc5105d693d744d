/*
 * Connects the sign-in form to the shared attempt throttle. Each attempt is keyed twice, by a
 * normalised login name and by the client address, and the throttle decides the wait over both
 * keys. signInMustWait runs before the password check, noteSignInFailed after a miss and
 * noteSignedIn after a success. With no throttle in the settings, only the failure log remains.
 */
#include "signin/sign_in_throttle.h"

#include <algorithm>
#include <cstdio>

#include "web/framework.h"
#include "web/message_box.h"

namespace {

// Login names compare as the user table compares them: case and trailing
// blanks aside, so "Payroll1 " counts against "payroll1".
std::string loginKey(const std::string& login) {
  // The "login:" and "address:" prefixes keep a login name that looks like an address from sharing
  // a key with it; only ASCII A to Z are lowered.
  std::string key = "login:";
  std::string name = login;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (char c : name) key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return key;
}

std::string addressKey() {
  return "address:" + web::clientAddress();
}

// The login name as one quoted log line may hold it: what a user typed
// could otherwise start a line of its own.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  // Example: a name holding a line feed is logged as \x0a inside the quotes, so the entry stays on
  // one log line.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

std::string signInWaitMessage(long long waitMs) {
  // Rounds up to whole seconds, at least one: 0 ms gives 1, 1000 gives 1, and 1001 gives 2.
  const long long seconds = std::max(1LL, (waitMs + 999) / 1000);
  return "เข้าระบบไม่สำเร็จหลายครั้ง กรุณารอ " + std::to_string(seconds) + " วินาทีแล้วลองใหม่";
}

bool signInMustWait(const SessionSettings& settings, const std::string& login) {
  web::AttemptThrottle* t = settings.signInThrottle;
  if (!t) return false;
  const std::string name = loginKey(login);
  const std::string address = addressKey();
  const auto wait = t->waitFor({name, address});
  // A zero or negative wait lets the attempt go on with nothing logged.
  if (wait.count() <= 0) return false;
  web::writeLog("Sign-in refused for login " + quoted(login) + " from " + web::clientAddress() +
                ": " + std::to_string(wait.count()) + " ms to wait");
  web::MessageDlg(signInWaitMessage(wait.count()), web::mtWarning, {web::mbOK});
  return true;
}

void noteSignInFailed(const SessionSettings& settings, const std::string& login) {
  web::writeLog("Sign-in failed for login " + quoted(login) + " from " + web::clientAddress());
  // The failure is logged even when no throttle is configured; only the counting needs one.
  if (web::AttemptThrottle* t = settings.signInThrottle) t->failed({loginKey(login), addressKey()});
}

void noteSignedIn(const SessionSettings& settings, const std::string& login) {
  if (web::AttemptThrottle* t = settings.signInThrottle)
    t->succeeded({loginKey(login), addressKey()});
}
