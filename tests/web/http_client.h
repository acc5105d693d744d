/*
 * Sends one HTTP/1.1 request at a time over a plain or TLS Beast stream. Each asynchronous step
 * sets a deadline on the lowest-layer tcp_stream, then runs the client's own io_context until that
 * step's handler has fired, so every call returns synchronously. Result wraps an optional Response
 * that stays empty when resolving, connecting, writing or reading fails. With keep-alive on, the
 * open stream is reused, and a failed reused stream is replaced by one fresh connection. Each
 * Client owns its io_context and stream, so the parallel test gives each thread its own Client.
 */
#pragma once

// A small HTTP(S) client for tests and benchmarks: one request at a time,
// every step bounded by a deadline, so a server that does not answer fails
// the test instead of hanging it.
#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace testhttp {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

using Headers = std::multimap<std::string, std::string>;

struct Response {
  int status = 0;
  std::string body;
  http::fields fields;
  // fields[name] gives an empty value for an absent header, so a missing header yields "".
  std::string get_header_value(const std::string& name) const { return std::string(fields[name]); }
  bool has_header(const std::string& name) const { return fields.find(name) != fields.end(); }
};

// What a request gave: nothing when the connection failed or timed out.
class Result {
 public:
  Result() = default;
  explicit Result(Response r) : response_(std::move(r)) {}
  // Callers test this before using -> or *, which read the optional directly.
  explicit operator bool() const { return response_.has_value(); }
  const Response* operator->() const { return &*response_; }
  const Response& operator*() const { return *response_; }

 private:
  std::optional<Response> response_;
};

class Client {
 public:
  Client(std::string host, int port, bool tls = false)
      : host_(std::move(host)), port_(port), tls_(tls) {}
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  Result Get(const std::string& path, const Headers& headers = {}) {
    return send(http::verb::get, path, headers, {}, {});
  }
  Result Post(const std::string& path, const Headers& headers, const std::string& body,
              const std::string& contentType) {
    return send(http::verb::post, path, headers, body, contentType);
  }

  // Keeps the connection for the next request (off: one connection each).
  void set_keep_alive(bool on) { keepAlive_ = on; }
  void set_timeout(std::chrono::milliseconds t) { timeout_ = t; }
  // Test servers use self-signed certificates; nothing is verified.
  void enable_server_certificate_verification(bool) {}

 private:
  template <class Stream>
  bool exchange(Stream& stream, http::request<http::string_body>& req,
                http::response<http::string_body>& res) {
    beast::error_code ec;
    auto& lowest = beast::get_lowest_layer(stream);
    // The deadline applies to the next operation on the stream, so a stalled write or read ends
    // with a timeout error. It is set again before the read.
    lowest.expires_after(timeout_);
    http::async_write(stream, req, [&](beast::error_code e, std::size_t) { ec = e; });
    // run() returns once its work is done and leaves the context stopped. restart() must come
    // before each new run() or that run would return at once.
    ioc_.restart();
    ioc_.run();
    if (ec) return false;
    // A new buffer for each read means any bytes read past the response are dropped.
    beast::flat_buffer buffer;
    lowest.expires_after(timeout_);
    http::async_read(stream, buffer, res, [&](beast::error_code e, std::size_t) { ec = e; });
    ioc_.restart();
    ioc_.run();
    return !ec;
  }

  bool connect() {
    beast::error_code ec;
    // Dropping both streams closes any earlier connection before a new one is opened.
    plain_.reset();
    secure_.reset();
    tcp::resolver resolver(ioc_);
    const auto endpoints = resolver.resolve(host_, std::to_string(port_), ec);
    if (ec) return false;
    if (!tls_) {
      plain_ = std::make_unique<beast::tcp_stream>(ioc_);
      plain_->expires_after(timeout_);
      plain_->async_connect(endpoints, [&](beast::error_code e, const tcp::endpoint&) { ec = e; });
      ioc_.restart();
      ioc_.run();
      // no_delay sends small requests at once. An error from set_option also makes the connect
      // fail.
      if (!ec) plain_->socket().set_option(tcp::no_delay(true), ec);
      return !ec;
    }
    // The TLS context is built once and kept across reconnects. verify_none accepts any
    // certificate.
    if (!context_) {
      context_.emplace(asio::ssl::context::tls_client);
      context_->set_verify_mode(asio::ssl::verify_none);
    }
    secure_ = std::make_unique<beast::ssl_stream<beast::tcp_stream>>(ioc_, *context_);
    auto& lowest = beast::get_lowest_layer(*secure_);
    lowest.expires_after(timeout_);
    lowest.async_connect(endpoints, [&](beast::error_code e, const tcp::endpoint&) { ec = e; });
    ioc_.restart();
    ioc_.run();
    if (ec) return false;
    // The TLS handshake gets its own full deadline after the connect.
    lowest.expires_after(timeout_);
    secure_->async_handshake(asio::ssl::stream_base::client, [&](beast::error_code e) { ec = e; });
    ioc_.restart();
    ioc_.run();
    return !ec;
  }

  Result send(http::verb method, const std::string& path, const Headers& headers,
              const std::string& body, const std::string& contentType) {
    // The 11 is HTTP/1.1.
    http::request<http::string_body> req(method, path, 11);
    req.set(http::field::host, host_ + ":" + std::to_string(port_));
    // insert keeps every value of a repeated name from the multimap.
    for (const auto& [name, value] : headers) req.insert(name, value);
    if (!contentType.empty()) req.set(http::field::content_type, contentType);
    req.body() = body;
    req.keep_alive(keepAlive_);
    // Sets Content-Length from the body and the Connection header from keep_alive.
    req.prepare_payload();
    // A kept connection the server has closed meanwhile is opened anew once.
    for (int attempt = 0; attempt < 2; ++attempt) {
      // A stream counts as reused only when one exists and keep-alive is on. If a fresh connection
      // fails, the call returns empty at once. If a reused one fails, it is dropped and the next
      // pass connects anew.
      const bool reused = (plain_ || secure_) && keepAlive_;
      if (!reused && !connect()) return {};
      http::response<http::string_body> res;
      // connect() sets plain_ or secure_, never both, so plain_ being set chooses the plain path.
      const bool ok = plain_ ? exchange(*plain_, req, res) : exchange(*secure_, req, res);
      if (!ok) {
        plain_.reset();
        secure_.reset();
        if (reused) continue;
        return {};
      }
      Response out;
      out.status = static_cast<int>(res.result_int());
      out.body = std::move(res.body());
      out.fields = res.base();
      // The stream is closed when either side declines keep-alive, so the next call connects
      // afresh.
      if (!keepAlive_ || !res.keep_alive()) {
        plain_.reset();
        secure_.reset();
      }
      return Result(std::move(out));
    }
    return {};
  }

  std::string host_;
  int port_;
  bool tls_;
  bool keepAlive_ = false;
  // The default timeout is 10 seconds.
  std::chrono::milliseconds timeout_{10000};
  asio::io_context ioc_;
  std::optional<asio::ssl::context> context_;
  std::unique_ptr<beast::tcp_stream> plain_;
  std::unique_ptr<beast::ssl_stream<beast::tcp_stream>> secure_;
};

class SSLClient : public Client {
 public:
  // The same client with TLS turned on.
  SSLClient(std::string host, int port) : Client(std::move(host), port, true) {}
};

}  // namespace testhttp
