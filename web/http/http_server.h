#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "web/internal/session_table.h"
#include "web/server_module.h"

namespace web {

// Serves the routes (see routes.h) over HTTP, or HTTPS when the settings
// switch it on. Sockets wait on one I/O thread with a deadline each, so an
// idle or slow client costs a socket and a timer, not a thread; requests run
// on a pool of workers and the I/O thread never waits for them. The I/O
// thread also watches the stop signals and times the repeated tasks.
class HttpServer {
 public:
  HttpServer(SessionTable& sessions, ServerModule& server);
  // Stops first.
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // From now until stop(), SIGINT and SIGTERM call onSignal (on the I/O
  // thread, once the server serves) instead of ending the process; call
  // before start().
  void watchStopSignals(std::function<void()> onSignal);
  // Binds to the configured port (0: any free port) and returns the port;
  // throws when the port cannot be bound or the certificates not loaded.
  int bind();
  // Serves on an I/O thread of its own until stop(); call after bind().
  void start();
  // Runs the task on a worker every period until stop() (the idle-session
  // sweep, so that freeing sessions never holds up a socket).
  void repeat(std::chrono::milliseconds period, std::function<void()> task);
  // Closes the listener and every connection, lets the requests that run
  // finish and drops those not yet started, and returns once the workers and
  // the I/O thread are done. From any thread but those two.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace web
