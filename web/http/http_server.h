#pragma once

#include <memory>
#include <string>

#include "web/internal/session_table.h"
#include "web/server_module.h"

namespace web {

// Serves the routes (see routes.h) over HTTP, or HTTPS when the settings
// switch it on. Sockets wait on one I/O thread with a deadline each, so an
// idle or slow client costs a socket and a timer, not a thread; requests run
// on a pool of workers and the I/O thread never waits for them.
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
  // Closes the listener and every connection, lets the requests that run
  // finish and drops those not yet started; serve() then returns.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace web
