#pragma once

#include <string>

namespace web {

// The session-level object that the application derives its session module
// from: one per browser session, made by the registered factory, freed with
// the session. Carries the session's presentation settings.
class SessionModule {
 public:
  SessionModule() = default;
  virtual ~SessionModule() = default;
  SessionModule(const SessionModule&) = delete;
  SessionModule& operator=(const SessionModule&) = delete;

  // The browser page title of every page of the session.
  std::string Title = "New Application";
  std::string Theme = "neptune";
  std::string TouchTheme = "material";
  // Shown by the browser when it addresses a session that no longer exists.
  std::string InvalidSessionMessage = "Invalid session or session timeout.";
  // Closing the browser page ends the session.
  bool TerminateOnBrowserClose = true;

  // Runs after the framework has made the module, before any form is shown.
  virtual void created() {}
};

}  // namespace web
