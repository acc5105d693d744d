#pragma once

#include <memory>
#include <string>

#include "web/internal/session_table.h"
#include "web/server_module.h"

namespace web {

// Serves the browser client, the site icon, the sessions' events and their
// cache files over HTTP (or HTTPS when the settings switch it on); nothing
// else, and never a file of the files folder.
class HttpServer {
 public:
  HttpServer(SessionTable& sessions, ServerModule& server);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds to the configured port (0: any free port) and returns the port;
  // throws when the port cannot be bound or the certificates not loaded.
  int bind();
  // Serves until stop() is called; call after bind().
  void serve();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace web
