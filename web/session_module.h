#pragma once

#include <string>

#include "data/format.h"
#include "web/server_module.h"

namespace web {

// The session-level object that the application derives its session module
// from: one per browser session, made by the registered factory with the
// process's server module, freed with the session. The page texts every
// session shares live in the registry.
class SessionModule {
 public:
  // Keeps the server module, which outlives every session, and takes the
  // server's format settings as the session's own.
  explicit SessionModule(ServerModule& server)
      : server_(server), formatSettings_(server.settings.formatSettings) {}
  virtual ~SessionModule() = default;
  SessionModule(const SessionModule&) = delete;
  SessionModule& operator=(const SessionModule&) = delete;

  // The process's server module: folders, log and settings.
  ServerModule& server() const { return server_; }

  // How this session shows numbers, amounts and dates: its forms' components
  // and its handlers format with these.
  const data::FormatSettings& formatSettings() const { return formatSettings_; }

  // Closing the browser page ends the session.
  bool TerminateOnBrowserClose = true;

  // Runs after the framework has made the module, before any form is shown.
  virtual void created() {}

 private:
  ServerModule& server_;
  const data::FormatSettings formatSettings_;
};

}  // namespace web
