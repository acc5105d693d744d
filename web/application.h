#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "web/registry.h"

namespace web {

class HttpServer;
class SessionTable;

// The running web application: the registered classes, the one server
// module, the session table and the HTTP server with its idle-session sweep.
class Application {
 public:
  // Makes the server module from the registry and runs its first
  // initialisation with the program file's path.
  Application(Registry registry, const std::filesystem::path& programFile);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  ServerModule& serverModule() { return *serverModule_; }
  SessionTable& sessions() { return *sessions_; }
  const Registry& registry() const { return registry_; }

  // Binds and serves on background threads; returns the bound port.
  int start();
  // The life of a server program: starts, tells `serving` the port, serves
  // until SIGINT or SIGTERM or a stop request and then stops. The signals
  // are watched before the port is bound, so a stop asked for as soon as the
  // port shows still ends through a normal return.
  void run(const std::function<void(int port)>& serving);
  // A call that asks run() to stop, from any thread, that stays harmless
  // after the application is gone.
  std::function<void()> stopRequest() const;
  // Stops serving and ends every session; from one thread at a time, never
  // from a request.
  void stop();

 private:
  struct StopRequest;

  int startServing(bool watchSignals);

  Registry registry_;
  std::unique_ptr<ServerModule> serverModule_;
  std::unique_ptr<SessionTable> sessions_;
  std::unique_ptr<HttpServer> http_;
  std::shared_ptr<StopRequest> stopRequest_;
};

}  // namespace web
