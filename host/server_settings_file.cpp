/*
 * Reads a JSON settings file and copies the keys it finds into the server module's web settings,
 * sign-in throttle and session settings. A small Reader walks one object: absent keys and sections
 * leave targets unchanged, while a value of the wrong kind or a section that is not an object
 * raises std::runtime_error naming the file. The throttle's durations are taken out as whole
 * seconds and milliseconds, overwritten, checked and put back. Range checks on the server limits
 * run last, on the final values, whether they came from the file or kept their defaults.
 */
#include "host/server_settings_file.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "host/server_module.h"

namespace {

using Json = nlohmann::json;

class Reader {
 public:
  Reader(const Json& root, std::string where) : root_(root), where_(std::move(where)) {}

  template <class T>
  void read(const char* key, T& target) const {
    if (!root_.contains(key)) return;
    try {
      // get<T> throws a nlohmann exception on a kind mismatch, such as a string for "port"; it is
      // rethrown as runtime_error naming the key.
      target = root_.at(key).get<T>();
    } catch (const Json::exception&) {
      throw std::runtime_error(where_ + ": the value of \"" + key + "\" has the wrong kind");
    }
  }

  Reader section(const char* key) const {
    // A missing section reads as this empty object, so every read on it leaves its target as it
    // was.
    static const Json kEmpty = Json::object();
    if (!root_.contains(key)) return Reader(kEmpty, where_);
    if (!root_.at(key).is_object()) {
      throw std::runtime_error(where_ + ": \"" + key + "\" must be an object");
    }
    return Reader(root_.at(key), where_);
  }

 private:
  // A reference into the parsed document, which must outlive the Reader; where_ is the file name
  // used in messages.
  const Json& root_;
  std::string where_;
};

}  // namespace

void applyServerSettingsFile(const std::filesystem::path& file, TUniServerModule& module) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  // Parses without exceptions and with comments ignored; a syntax error yields a discarded value
  // instead of throwing.
  Json root = Json::parse(in, nullptr, false, true);
  if (root.is_discarded() || !root.is_object()) {
    throw std::runtime_error(file.string() + ": not a JSON object");
  }
  const Reader r(root, file.string());
  web::ServerSettings& s = module.settings;
  r.read("port", s.port);
  r.read("sessionTimeoutMs", s.sessionTimeoutMs);
  r.read("workerThreads", s.workerThreads);
  r.read("maxSessions", s.maxSessions);
  // Unless set, half the sessions may be pages nobody signed in to.
  s.maxAnonymousSessions = std::max(1, s.maxSessions / 2);
  r.read("maxAnonymousSessions", s.maxAnonymousSessions);
  r.read("trustedProxy", s.trustedProxy);
  r.read("bindAddress", s.bindAddress);
  const Reader throttle = r.section("signInThrottle");
  web::AttemptThrottleSettings limits = module.signInThrottle.settings();
  // duration_cast truncates, so a window with a fraction of a second reads back as whole seconds
  // unless the file sets windowSeconds.
  int windowSeconds =
      static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(limits.window).count());
  int firstWaitMs = static_cast<int>(limits.firstWait.count());
  int longestWaitMs = static_cast<int>(limits.longestWait.count());
  throttle.read("maxFailures", limits.maxFailures);
  throttle.read("windowSeconds", windowSeconds);
  throttle.read("firstWaitMs", firstWaitMs);
  throttle.read("longestWaitMs", longestWaitMs);
  // Example: firstWaitMs 500 with longestWaitMs 200 is refused; equal values pass.
  if (limits.maxFailures <= 0 || windowSeconds <= 0 || firstWaitMs <= 0 ||
      longestWaitMs < firstWaitMs) {
    throw std::runtime_error(file.string() + ": bad signInThrottle");
  }
  limits.window = std::chrono::seconds(windowSeconds);
  limits.firstWait = std::chrono::milliseconds(firstWaitMs);
  limits.longestWait = std::chrono::milliseconds(longestWaitMs);
  // The throttle is configured here, before the server limits below are checked.
  module.signInThrottle.configure(limits);
  const Reader ssl = r.section("ssl");
  ssl.read("enabled", s.ssl.enabled);
  ssl.read("certFile", s.ssl.certFile);
  ssl.read("keyFile", s.ssl.keyFile);
  ssl.read("rootCertFile", s.ssl.rootCertFile);
  const Reader format = r.section("format");
  format.read("thousandSeparator", module.settings.formatSettings.thousandSeparator);
  format.read("decimalSeparator", module.settings.formatSettings.decimalSeparator);
  format.read("currencyString", module.settings.formatSettings.currencyString);
  SessionSettings& session = module.sessionSettings;
  r.read("odbcDriver", session.odbcDriver);
  const Reader connection = r.section("connection");
  connection.read("provider", session.storedConnection.providerName);
  connection.read("server", session.storedConnection.server);
  connection.read("database", session.storedConnection.database);
  connection.read("userName", session.storedConnection.userName);
  connection.read("password", session.storedConnection.password);
  connection.read("port", session.storedConnection.port);
  r.read("databasePassword", session.databasePassword);
  r.read("settingsPageAddresses", session.settingsPageAddresses);
  r.read("organisationName", session.organisationName);
  r.read("organisationShortName", session.organisationShortName);
  const Reader bankFile = r.section("bankFile");
  bankFile.read("companyId", session.bankFile.companyId);
  bankFile.read("debitAccount", session.bankFile.debitAccount);
  bankFile.read("branch", session.bankFile.branch);
  bankFile.read("senderName", session.bankFile.senderName);
  if (s.port < 0 || s.port > 65535) throw std::runtime_error(file.string() + ": bad port");
  if (s.sessionTimeoutMs <= 0) throw std::runtime_error(file.string() + ": bad sessionTimeoutMs");
  // No worker or no room for a session would leave a server that answers nobody.
  if (s.workerThreads <= 0) throw std::runtime_error(file.string() + ": bad workerThreads");
  if (s.maxSessions <= 0) throw std::runtime_error(file.string() + ": bad maxSessions");
  // At the budget's end a newcomer ends an older page nobody signed in to;
  // room below maxSessions is what is left for those who work.
  if (s.maxAnonymousSessions <= 0 ||
      (root.contains("maxAnonymousSessions") && s.maxAnonymousSessions >= s.maxSessions)) {
    throw std::runtime_error(file.string() + ": bad maxAnonymousSessions");
  }
}
