#include "web/http/http_server.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "web/http/peer_address.h"
#include "web/http/routes.h"

namespace web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

// A request head larger than this, or with more header fields, is refused
// before anything of it is kept; so is a larger body.
constexpr std::uint32_t kHeadLimit = 64 * 1024;
constexpr std::size_t kMaxHeaderFields = 100;
constexpr std::uint64_t kBodyLimit = 1 << 20;
// After a refusal the rest of what the client sends is read and dropped for a
// moment, so that it sees the answer rather than a reset connection.
constexpr std::size_t kDrainLimit = 2 << 20;
constexpr auto kDrainTime = std::chrono::seconds(2);

using Ms = std::chrono::milliseconds;

class Connection {
 public:
  virtual ~Connection() = default;
  // Closes the connection from any thread.
  virtual void closeNow() = 0;
};

// What the connections share: the settings, the routes, the worker pool and
// the count of connections per peer address.
class Core {
 public:
  Core(SessionTable& sessions, ServerModule& server) : sessions_(sessions), server_(server) {}

  ServerModule& server() { return server_; }
  Routes& routes() { return *routes_; }
  bool stopping() const { return stopping_.load(); }

  int bind();
  void serve();
  void stop();

  // Takes a new connection from the peer unless the peer holds too many.
  bool admit(const std::string& peer);
  void track(Connection* c, const std::weak_ptr<Connection>& weak);
  void release(Connection* c, const std::string& peer);
  // Runs a request on a worker; false when the server is stopping.
  bool submit(std::function<void()> task);

  const ServerSettings& settings() const { return server_.settings; }

 private:
  void accept();
  void onAccepted(tcp::socket socket);
  int listenOn(const std::string& host, int port);
  void loadCertificates();

  SessionTable& sessions_;
  ServerModule& server_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> serving_{false};
  // Declared before the I/O context: connections that its destruction frees
  // still unregister here.
  std::mutex mutex_;
  std::map<std::string, int> perAddress_;
  std::unordered_map<Connection*, std::weak_ptr<Connection>> open_;
  std::unique_ptr<Routes> routes_;
  std::optional<ssl::context> tls_;
  asio::io_context ioc_{1};
  tcp::acceptor acceptor_{ioc_};
  asio::steady_timer retry_{ioc_};
  std::unique_ptr<asio::thread_pool> workers_;
};

bool isParseError(const beast::error_code& ec) {
  static const auto& httpCategory =
      beast::http::make_error_code(http::error::bad_method).category();
  return ec.category() == httpCategory && ec != http::error::end_of_stream &&
         ec != http::error::partial_message;
}

HttpResponse plainAnswer(unsigned status, unsigned version, const char* text) {
  HttpResponse res(static_cast<http::status>(status), version);
  Routes::addStandardHeaders(res);
  res.set(http::field::content_type, "text/plain; charset=utf-8");
  res.set(http::field::cache_control, "no-store");
  res.body() = text;
  return res;
}

template <class Stream>
class HttpConnection : public Connection,
                       public std::enable_shared_from_this<HttpConnection<Stream>> {
 public:
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

  HttpConnection(Core& core, Stream stream, std::string peer)
      : core_(core), stream_(std::move(stream)), peer_(std::move(peer)) {}
  ~HttpConnection() override { core_.release(this, peer_); }

  void start() {
    core_.track(this, this->shared_from_this());
    if constexpr (kTls) {
      tcpLayer().expires_after(Ms(core_.settings().tlsHandshakeTimeoutMs));
      stream_.async_handshake(ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code ec) {
                                if (ec) return self->finish();
                                self->readHead();
                              });
    } else {
      readHead();
    }
  }

  void closeNow() override {
    asio::post(stream_.get_executor(), [self = this->shared_from_this()] { self->finish(); });
  }

 private:
  beast::tcp_stream& tcpLayer() { return beast::get_lowest_layer(stream_); }

  // Between requests of a kept-alive connection: a short wait for the next.
  void awaitNext() {
    if (buffer_.size() > 0) return readHead();
    tcpLayer().expires_after(std::chrono::seconds(core_.settings().keepAliveSeconds));
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->finish();
                              self->buffer_.commit(n);
                              self->readHead();
                            });
  }

  void readHead() {
    if (core_.stopping()) return finish();
    parser_.emplace();
    parser_->header_limit(kHeadLimit);
    parser_->body_limit(kBodyLimit);
    tcpLayer().expires_after(Ms(core_.settings().headerTimeoutMs));
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
  }

  void onHead(beast::error_code ec) {
    if (ec == http::error::header_limit) return refuse(431, "Request header too large");
    if (ec == http::error::body_limit) return refuse(413, "Request body too large");
    if (isParseError(ec)) return refuse(400, "Bad request");
    if (ec) return finish();
    const HttpRequest& req = parser_->get();
    if (static_cast<std::size_t>(std::distance(req.begin(), req.end())) > kMaxHeaderFields) {
      return refuse(431, "Too many header fields");
    }
    // A compressed body could expand far beyond the body limit.
    if (req.find(http::field::content_encoding) != req.end()) {
      return refuse(415, "Content-Encoding is not accepted");
    }
    if (parser_->is_done()) return dispatch();
    tcpLayer().expires_after(Ms(core_.settings().bodyTimeoutMs));
    http::async_read(
        stream_, buffer_, *parser_,
        [self = this->shared_from_this()](beast::error_code e, std::size_t) { self->onBody(e); });
  }

  void onBody(beast::error_code ec) {
    if (ec == http::error::body_limit) return refuse(413, "Request body too large");
    if (isParseError(ec)) return refuse(400, "Bad request");
    if (ec) return finish();
    dispatch();
  }

  void dispatch() {
    tcpLayer().expires_never();
    auto req = std::make_shared<HttpRequest>(parser_->release());
    keepAlive_ = req->keep_alive();
    const bool queued = core_.submit([self = this->shared_from_this(), req] {
      HttpResponse res = self->answer(*req);
      asio::post(self->stream_.get_executor(),
                 [self, res = std::move(res)]() mutable { self->write(std::move(res)); });
    });
    if (!queued) finish();
  }

  // Runs on a worker.
  HttpResponse answer(const HttpRequest& req) {
    try {
      return core_.routes().answer(req, peer_);
    } catch (const std::exception& e) {
      core_.server().log().write(std::string("Request failed: ") + e.what());
    } catch (...) {
      core_.server().log().write("Request failed: unknown error");
    }
    HttpResponse res(http::status::internal_server_error, req.version());
    Routes::addStandardHeaders(res);
    res.set(http::field::content_type, "application/json; charset=utf-8");
    res.set(http::field::cache_control, "no-store");
    res.body() = R"({"error":"Internal server error"})";
    return res;
  }

  void refuse(unsigned status, const char* text) {
    keepAlive_ = false;
    draining_ = true;
    write(plainAnswer(status, parser_ ? parser_->get().version() : 11, text));
  }

  void write(HttpResponse res) {
    if (closed_) return;
    response_.emplace(std::move(res));
    response_->keep_alive(keepAlive_ && !core_.stopping());
    response_->prepare_payload();
    // A client that does not read its answer does not hold the connection.
    tcpLayer().expires_after(Ms(core_.settings().bodyTimeoutMs));
    http::async_write(stream_, *response_,
                      [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec) return self->finish();
                        if (self->draining_) return self->drainThenClose();
                        if (!self->response_->keep_alive()) return self->finish();
                        self->response_.reset();
                        self->awaitNext();
                      });
  }

  void drainThenClose() {
    beast::error_code ignored;
    tcpLayer().socket().shutdown(tcp::socket::shutdown_send, ignored);
    tcpLayer().expires_after(kDrainTime);
    drain();
  }

  void drain() {
    scratch_.resize(16384);
    tcpLayer().async_read_some(asio::buffer(scratch_), [self = this->shared_from_this()](
                                                           beast::error_code ec, std::size_t n) {
      self->drained_ += n;
      if (ec || self->drained_ > kDrainLimit) return self->finish();
      self->drain();
    });
  }

  void finish() {
    if (closed_) return;
    closed_ = true;
    beast::error_code ignored;
    tcpLayer().socket().shutdown(tcp::socket::shutdown_both, ignored);
    tcpLayer().close();
  }

  Core& core_;
  Stream stream_;
  std::string peer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::optional<HttpResponse> response_;
  std::vector<char> scratch_;
  std::size_t drained_ = 0;
  bool keepAlive_ = false;
  bool draining_ = false;
  bool closed_ = false;
};

bool Core::admit(const std::string& peer) {
  std::lock_guard lock(mutex_);
  int& count = perAddress_[peer];
  // The trusted proxy carries every client's connections.
  if (count >= settings().maxConnectionsPerAddress && !sameAddress(settings().trustedProxy, peer)) {
    if (count == 0) perAddress_.erase(peer);
    return false;
  }
  ++count;
  return true;
}

void Core::track(Connection* c, const std::weak_ptr<Connection>& weak) {
  std::lock_guard lock(mutex_);
  open_[c] = weak;
}

void Core::release(Connection* c, const std::string& peer) {
  std::lock_guard lock(mutex_);
  open_.erase(c);
  auto it = perAddress_.find(peer);
  if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
}

bool Core::submit(std::function<void()> task) {
  if (stopping_ || !workers_) return false;
  asio::post(*workers_, [this, task = std::move(task)] {
    // Requests not yet started when the server stops are dropped.
    if (!stopping_) task();
  });
  return true;
}

void Core::loadCertificates() {
  const SslOptions& opts = settings().ssl;
  auto resolve = [&](const std::string& name) {
    std::filesystem::path p(name);
    return (p.is_absolute() ? p : std::filesystem::path(server_.startPath()) / p).string();
  };
  const std::string cert = resolve(opts.certFile);
  const std::string key = resolve(opts.keyFile);
  const std::string root = resolve(opts.rootCertFile);
  tls_.emplace(ssl::context::tls_server);
  SSL_CTX* ctx = tls_->native_handle();
  // TLS 1.2 is the oldest protocol still considered safe.
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  if (SSL_CTX_use_certificate_chain_file(ctx, cert.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, key.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(ctx) != 1) {
    tls_.reset();
    throw std::runtime_error("the certificate files could not be loaded");
  }
  std::error_code ec;
  if (std::filesystem::is_regular_file(root, ec)) {
    // The root certificate completes the chain sent to browsers; client
    // certificates are not asked for.
    if (BIO* in = BIO_new_file(root.c_str(), "r")) {
      X509* ca = PEM_read_bio_X509(in, nullptr, nullptr, nullptr);
      BIO_free(in);
      if (ca && SSL_CTX_add_extra_chain_cert(ctx, ca) != 1) X509_free(ca);
    }
  }
}

int Core::listenOn(const std::string& host, int port) {
  beast::error_code ec;
  tcp::resolver resolver(ioc_);
  const auto endpoints = resolver.resolve(
      host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec) return -1;
  for (const auto& entry : endpoints) {
    const tcp::endpoint endpoint = entry.endpoint();
    acceptor_.open(endpoint.protocol(), ec);
    if (ec) continue;
    // The IPv6 wildcard takes IPv4 peers too.
    if (endpoint.address().is_v6()) acceptor_.set_option(asio::ip::v6_only(false), ec);
      // A second server on the same port must fail to start, not share the
      // port silently.
#ifdef _WIN32
    using exclusive_address = asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
    acceptor_.set_option(exclusive_address(true), ec);
#else
    acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
#endif
    acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (!ec) return acceptor_.local_endpoint().port();
    beast::error_code ignored;
    acceptor_.close(ignored);
  }
  return -1;
}

int Core::bind() {
  if (settings().ssl.enabled) loadCertificates();
  routes_ = std::make_unique<Routes>(sessions_, server_, tls_.has_value());
  const int wanted = settings().port;
  const std::string& host = settings().bindAddress;
  // All local addresses: the IPv6 wildcard also takes IPv4 where the host
  // allows it; a host without IPv6 gets the IPv4 wildcard.
  int port = listenOn(host.empty() ? "::" : host, wanted);
  if (port <= 0 && host.empty()) port = listenOn("0.0.0.0", wanted);
  if (port <= 0) throw std::runtime_error("cannot listen on port " + std::to_string(wanted));
  workers_ = std::make_unique<asio::thread_pool>(
      static_cast<std::size_t>(std::max(1, settings().workerThreads)));
  return port;
}

void Core::accept() {
  acceptor_.async_accept(asio::make_strand(ioc_), [this](beast::error_code ec, tcp::socket s) {
    if (ec == asio::error::operation_aborted || stopping_) return;
    if (ec) {
      // Out of descriptors, for instance: try again shortly, not at once.
      retry_.expires_after(std::chrono::milliseconds(50));
      retry_.async_wait([this](beast::error_code e) {
        if (!e) accept();
      });
      return;
    }
    onAccepted(std::move(s));
    accept();
  });
}

void Core::onAccepted(tcp::socket socket) {
  beast::error_code ec;
  const tcp::endpoint remote = socket.remote_endpoint(ec);
  if (ec) return;
  const std::string peer = normalisedAddress(remote.address().to_string());
  if (!admit(peer)) return;
  // Answers are small; waiting to fill packets would add tens of milliseconds.
  socket.set_option(tcp::no_delay(true), ec);
  if (tls_) {
    std::make_shared<HttpConnection<beast::ssl_stream<beast::tcp_stream>>>(
        *this, beast::ssl_stream<beast::tcp_stream>(std::move(socket), *tls_), peer)
        ->start();
  } else {
    std::make_shared<HttpConnection<beast::tcp_stream>>(*this, beast::tcp_stream(std::move(socket)),
                                                        peer)
        ->start();
  }
}

void Core::serve() {
  if (stopping_ || !acceptor_.is_open()) return;
  serving_ = true;
  accept();
  ioc_.run();
  serving_ = false;
}

void Core::stop() {
  if (stopping_.exchange(true)) return;
  auto closed = std::make_shared<std::promise<void>>();
  asio::post(ioc_, [this, closed] {
    beast::error_code ignored;
    acceptor_.close(ignored);
    retry_.cancel();
    std::vector<std::shared_ptr<Connection>> all;
    {
      std::lock_guard lock(mutex_);
      for (auto& [c, weak] : open_) {
        if (auto alive = weak.lock()) all.push_back(std::move(alive));
      }
    }
    for (auto& c : all) c->closeNow();
    closed->set_value();
  });
  // The listener is closed before this returns (the I/O thread does it).
  if (serving_) closed->get_future().wait_for(std::chrono::seconds(1));
  // Requests that run finish; their answers go nowhere.
  if (workers_) workers_->join();
  ioc_.stop();
}

}  // namespace

struct HttpServer::Impl {
  Impl(SessionTable& sessions, ServerModule& server) : core(sessions, server) {}
  Core core;
};

HttpServer::HttpServer(SessionTable& sessions, ServerModule& server)
    : impl_(std::make_unique<Impl>(sessions, server)) {}

HttpServer::~HttpServer() {
  stop();
}

int HttpServer::bind() {
  return impl_->core.bind();
}

void HttpServer::serve() {
  impl_->core.serve();
}

void HttpServer::stop() {
  if (impl_) impl_->core.stop();
}

}  // namespace web
