#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "web/registry.h"

namespace web {

class HttpServer;
class SessionTable;

// The running web application: the registered classes, the one server
// module, the session table and the HTTP server with its time-out watch.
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
  // Serves until stop() (from a signal handler thread, for instance).
  void run();
  // Stops serving and ends every session.
  void stop();

 private:
  void watchIdleSessions();

  Registry registry_;
  std::unique_ptr<ServerModule> serverModule_;
  std::unique_ptr<SessionTable> sessions_;
  std::unique_ptr<HttpServer> http_;
  std::thread serveThread_;
  std::thread watchThread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
};

}  // namespace web
