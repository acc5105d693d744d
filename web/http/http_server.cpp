#include "web/http/http_server.h"

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <csignal>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "web/http/connection_registry.h"
#include "web/http/http_connection.h"
#include "web/http/listener.h"
#include "web/http/peer_address.h"
#include "web/http/routes.h"
#include "web/http/server_certificates.h"
#include "web/http/worker_pool.h"

namespace web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

struct HttpServer::Impl {
  Impl(SessionTable& sessionTable, ServerModule& serverModule)
      : sessions(sessionTable), server(serverModule), connections(serverModule.settings) {}

  const ServerSettings& settings() const { return server.settings; }

  void onAccepted(tcp::socket socket);
  void repeatAfter(std::chrono::milliseconds period, std::function<void()> task);
  // Runs fn on the I/O thread and waits until it has, or at once when the
  // I/O thread does not run (nothing else then touches what fn touches).
  void onIoThread(const std::function<void()>& fn);
  void stop();

  SessionTable& sessions;
  ServerModule& server;
  asio::io_context ioc{1};
  ConnectionRegistry connections;
  std::optional<ssl::context> tls;
  std::unique_ptr<Routes> routes;
  std::unique_ptr<WorkerPool> workers;
  std::optional<ConnectionContext> context;
  std::optional<Listener> listener;
  std::optional<asio::signal_set> signals;
  std::optional<asio::steady_timer> repeatTimer;
  // Keeps the I/O thread serving while it has nothing to wait for; released
  // last, so that the thread ends only once every connection is gone.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keepServing;
  std::thread ioThread;
  std::mutex lifeMutex;
  bool stopped = false;
};

void HttpServer::Impl::onAccepted(tcp::socket socket) {
  beast::error_code ec;
  const tcp::endpoint remote = socket.remote_endpoint(ec);
  if (ec) return;
  const std::string peer = normalisedAddress(remote.address().to_string());
  if (!connections.admit(peer)) return;
  // Answers are small; waiting to fill packets would add tens of milliseconds.
  socket.set_option(tcp::no_delay(true), ec);
  if (tls) {
    using TlsStream = beast::ssl_stream<beast::tcp_stream>;
    std::make_shared<HttpConnection<TlsStream>>(*context, TlsStream(std::move(socket), *tls), peer)
        ->start();
  } else {
    std::make_shared<HttpConnection<beast::tcp_stream>>(*context,
                                                        beast::tcp_stream(std::move(socket)), peer)
        ->start();
  }
}

void HttpServer::Impl::repeatAfter(std::chrono::milliseconds period, std::function<void()> task) {
  repeatTimer->expires_after(period);
  repeatTimer->async_wait([this, period, task = std::move(task)](beast::error_code ec) mutable {
    if (ec) return;
    workers->submit(task);
    repeatAfter(period, std::move(task));
  });
}

void HttpServer::Impl::onIoThread(const std::function<void()>& fn) {
  if (!ioThread.joinable()) return fn();
  std::promise<void> done;
  asio::post(ioc, [&] {
    fn();
    done.set_value();
  });
  done.get_future().wait();
}

// The one place that knows the order in which the server's parts end.
void HttpServer::Impl::stop() {
  {
    std::lock_guard lock(lifeMutex);
    if (stopped) return;
    stopped = true;
  }
  // No new connection, signal or repeat; every open connection is closed and
  // reads no further request.
  onIoThread([this] {
    if (listener) listener->close();
    if (signals) signals->cancel();
    if (repeatTimer) repeatTimer->cancel();
    connections.closeAll();
  });
  // The requests that run finish; their answers go nowhere.
  if (workers) workers->stop();
  // Nothing else can give the I/O thread work now: it ends once the closed
  // connections have let go.
  keepServing.reset();
  if (ioThread.joinable()) ioThread.join();
  // What is left holds no connection and no pending handler.
  listener.reset();
  signals.reset();
  repeatTimer.reset();
  context.reset();
  workers.reset();
  routes.reset();
  tls.reset();
}

HttpServer::HttpServer(SessionTable& sessions, ServerModule& server)
    : impl_(std::make_unique<Impl>(sessions, server)) {}

HttpServer::~HttpServer() {
  stop();
}

void HttpServer::watchStopSignals(std::function<void()> onSignal) {
  Impl& s = *impl_;
  s.signals.emplace(s.ioc, SIGINT, SIGTERM);
  s.signals->async_wait([onSignal = std::move(onSignal)](beast::error_code ec, int) {
    if (!ec) onSignal();
  });
}

int HttpServer::bind() {
  Impl& s = *impl_;
  if (s.settings().ssl.enabled)
    s.tls = loadServerCertificates(s.settings().ssl, s.server.startPath());
  s.routes = std::make_unique<Routes>(s.sessions, s.server, s.tls.has_value());
  s.listener.emplace(s.ioc, [&s](tcp::socket socket) { s.onAccepted(std::move(socket)); });
  const int port = s.listener->bind(s.settings().bindAddress, s.settings().port);
  s.workers = std::make_unique<WorkerPool>(
      static_cast<std::size_t>(std::max(1, s.settings().workerThreads)));
  s.context.emplace(
      ConnectionContext{s.settings(), *s.routes, s.server.log(), s.connections, *s.workers});
  return port;
}

void HttpServer::start() {
  Impl& s = *impl_;
  std::lock_guard lock(s.lifeMutex);
  if (s.stopped || !s.listener || s.ioThread.joinable()) return;
  s.listener->start();
  s.keepServing.emplace(s.ioc.get_executor());
  s.ioThread = std::thread([&s] { s.ioc.run(); });
}

void HttpServer::repeat(std::chrono::milliseconds period, std::function<void()> task) {
  Impl& s = *impl_;
  s.onIoThread([&] {
    std::lock_guard lock(s.lifeMutex);
    if (s.stopped || !s.workers) return;
    s.repeatTimer.emplace(s.ioc);
    s.repeatAfter(period, std::move(task));
  });
}

void HttpServer::stop() {
  if (impl_) impl_->stop();
}

}  // namespace web
