/*
 * Runs one HTTP or HTTPS client connection as a chain of asynchronous steps on its stream's
 * executor: an optional TLS handshake, reading a request head and then its body, handing the
 * request to the worker pool, and writing the answer back after a post to the I/O thread. Each
 * step sets the TCP layer's deadline before it waits, and every handler holds a shared pointer, so
 * the connection lives while any operation is pending. Limit breaches and malformed requests get a
 * short plain-text answer, after which the connection stops sending, drains what the client still
 * sends and closes. The registry tracks each connection at start, can close it through closeNow,
 * and hears of its end from the destructor.
 */
#pragma once

#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream_base.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "web/http/connection_registry.h"
#include "web/http/routes.h"
#include "web/http/worker_pool.h"
#include "web/server_module.h"

namespace web {

// What a connection uses of the server, which outlives every connection.
struct ConnectionContext {
  const ServerSettings& settings;
  Routes& routes;
  ServerLog& log;
  ConnectionRegistry& connections;
  WorkerPool& workers;
};

// The connection's workings, apart so that their short names stay here.
namespace connection_detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using Ms = std::chrono::milliseconds;

// A request head larger than this, or with more header fields, is refused
// before anything of it is kept; so is a larger body.
constexpr std::uint32_t kHeadLimit = 64 * 1024;
// Counted after the head is parsed, since the parser limits only the head's byte size (64 KiB).
constexpr std::size_t kMaxHeaderFields = 100;
// 1 << 20 is 1 MiB; a larger body makes the read stop with body_limit.
constexpr std::uint64_t kBodyLimit = 1 << 20;
// After a refusal the rest of what the client sends is read and dropped for a
// moment, so that it sees the answer rather than a reset connection.
constexpr std::size_t kDrainLimit = 2 << 20;
// The drain ends at whichever comes first: 2 MiB (2 << 20) read, or these two seconds.
constexpr auto kDrainTime = std::chrono::seconds(2);

// True for the HTTP parser's own errors, found by comparing categories with a known HTTP error.
// end_of_stream and partial_message mean the client went away, so they close rather than answer
// 400. Socket errors and timeouts belong to other categories and give false. header_limit and
// body_limit share this category, so callers test them first.
inline bool isParseError(const beast::error_code& ec) {
  static const auto& httpCategory =
      beast::http::make_error_code(http::error::bad_method).category();
  return ec.category() == httpCategory && ec != http::error::end_of_stream &&
         ec != http::error::partial_message;
}

// Builds the refusal answers; the number is cast straight to a status, so callers pass real HTTP
// codes such as 400, 413, 415 or 431.
inline HttpResponse plainAnswer(unsigned status, unsigned version, const char* text) {
  HttpResponse res(static_cast<http::status>(status), version);
  Routes::addStandardHeaders(res);
  res.set(http::field::content_type, "text/plain; charset=utf-8");
  res.set(http::field::cache_control, "no-store");
  res.body() = text;
  return res;
}

// One client connection over a plain or a TLS stream: reads requests within
// their deadlines, runs each on a worker and writes its answer on the I/O
// thread.
template <class Stream>
class HttpConnection : public Connection,
                       public std::enable_shared_from_this<HttpConnection<Stream>> {
 public:
  // Any stream other than a plain tcp_stream counts as TLS and gets a handshake in start().
  static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

  HttpConnection(const ConnectionContext& context, Stream stream, std::string peer)
      : context_(context), stream_(std::move(stream)), peer_(std::move(peer)) {}
  // Reports the end to the registry together with the peer address it was admitted under.
  ~HttpConnection() override { context_.connections.release(this, peer_); }

  // Needs the object to be owned by a shared_ptr already, since shared_from_this is used here and
  // in every handler.
  void start() {
    context_.connections.track(this, this->shared_from_this());
    if constexpr (kTls) {
      tcpLayer().expires_after(Ms(context_.settings.tlsHandshakeTimeoutMs));
      stream_.async_handshake(ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code ec) {
                                // A failed or timed-out handshake closes the connection before any
                                // request is read.
                                if (ec) return self->finish();
                                self->readHead();
                              });
    } else {
      readHead();
    }
  }

  // finish is posted to the stream's executor rather than called here, so the socket is only
  // closed on the thread that runs its handlers.
  void closeNow() override {
    asio::post(stream_.get_executor(), [self = this->shared_from_this()] { self->finish(); });
  }

 private:
  // The TCP stream under the plain or TLS layer; deadlines, shutdown and close go through it.
  beast::tcp_stream& tcpLayer() { return beast::get_lowest_layer(stream_); }

  // Between requests of a kept-alive connection: a short wait for the next.
  void awaitNext() {
    // Bytes left in the buffer are the start of a pipelined next request, so the head is read at
    // once instead of waiting.
    if (buffer_.size() > 0) return readHead();
    // keepAliveSeconds is in seconds, unlike the other timeouts; this short read only waits for
    // the first byte of the next request.
    tcpLayer().expires_after(std::chrono::seconds(context_.settings.keepAliveSeconds));
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->finish();
                              self->buffer_.commit(n);
                              self->readHead();
                            });
  }

  void readHead() {
    // Once the registry is closing, no further request is read.
    if (context_.connections.closing()) return finish();
    // A fresh parser per request, since one parser takes one message; the limits must be set
    // before reading begins.
    parser_.emplace();
    parser_->header_limit(kHeadLimit);
    parser_->body_limit(kBodyLimit);
    tcpLayer().expires_after(Ms(context_.settings.headerTimeoutMs));
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
  }

  void onHead(beast::error_code ec) {
    // The limit errors are tested before isParseError, which would also return true for them and
    // answer 400.
    if (ec == http::error::header_limit) return refuse(431, "Request header too large");
    if (ec == http::error::body_limit) return refuse(413, "Request body too large");
    if (isParseError(ec)) return refuse(400, "Bad request");
    if (ec) return finish();
    const HttpRequest& req = parser_->get();
    // Fields are counted after parsing: 101 short fields fit easily in 64 KiB yet are refused with
    // 431.
    if (static_cast<std::size_t>(std::distance(req.begin(), req.end())) > kMaxHeaderFields) {
      return refuse(431, "Too many header fields");
    }
    // A compressed body could expand far beyond the body limit.
    if (req.find(http::field::content_encoding) != req.end()) {
      return refuse(415, "Content-Encoding is not accepted");
    }
    // A request without a body, such as a plain GET, is complete after its head.
    if (parser_->is_done()) return dispatch();
    tcpLayer().expires_after(Ms(context_.settings.bodyTimeoutMs));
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
    // No deadline while the worker runs; write sets a new one for the answer.
    tcpLayer().expires_never();
    // release moves the message out of the parser; sharing it lets the worker task hold it.
    auto req = std::make_shared<HttpRequest>(parser_->release());
    // Read here, on the I/O thread, because write uses it to decide whether to keep the
    // connection.
    keepAlive_ = req->keep_alive();
    // The answer is built on a worker and posted back, so write and every use of the stream stay
    // on the I/O thread.
    const bool queued = context_.workers.submit([self = this->shared_from_this(), req] {
      HttpResponse res = self->answer(*req);
      asio::post(self->stream_.get_executor(),
                 [self, res = std::move(res)]() mutable { self->write(std::move(res)); });
    });
    // A pool that will not take the task closes the connection without an answer.
    if (!queued) finish();
  }

  // Runs on a worker.
  HttpResponse answer(const HttpRequest& req) {
    // Any exception from the routes is logged and turned into a 500 with a JSON body, so none
    // leaves the worker task.
    try {
      return context_.routes.answer(req, peer_);
    } catch (const std::exception& e) {
      context_.log.write(std::string("Request failed: ") + e.what());
    } catch (...) {
      context_.log.write("Request failed: unknown error");
    }
    HttpResponse res(http::status::internal_server_error, req.version());
    Routes::addStandardHeaders(res);
    res.set(http::field::content_type, "application/json; charset=utf-8");
    res.set(http::field::cache_control, "no-store");
    res.body() = R"({"error":"Internal server error"})";
    return res;
  }

  void refuse(unsigned status, const char* text) {
    // Forces a close after the answer and makes write's completion drain instead of reading
    // another request; with no parser the answer is HTTP/1.1 (11).
    keepAlive_ = false;
    draining_ = true;
    write(plainAnswer(status, parser_ ? parser_->get().version() : 11, text));
  }

  void write(HttpResponse res) {
    // After finish, a late answer from a worker is dropped.
    if (closed_) return;
    response_.emplace(std::move(res));
    // Keep-alive only when the client asked and the registry is not closing; prepare_payload then
    // sets the body length header.
    response_->keep_alive(keepAlive_ && !context_.connections.closing());
    response_->prepare_payload();
    // A client that does not read its answer does not hold the connection.
    tcpLayer().expires_after(Ms(context_.settings.bodyTimeoutMs));
    http::async_write(stream_, *response_,
                      [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec) return self->finish();
                        // After a refusal the answer is followed by the drain, whatever keep-alive
                        // says.
                        if (self->draining_) return self->drainThenClose();
                        if (!self->response_->keep_alive()) return self->finish();
                        self->response_.reset();
                        self->awaitNext();
                      });
  }

  void drainThenClose() {
    beast::error_code ignored;
    // Half-close: the client sees the end of the answer while reading continues.
    tcpLayer().socket().shutdown(tcp::socket::shutdown_send, ignored);
    tcpLayer().expires_after(kDrainTime);
    drain();
  }

  void drain() {
    // 16 KiB read and thrown away each round.
    scratch_.resize(16384);
    tcpLayer().async_read_some(asio::buffer(scratch_), [self = this->shared_from_this()](
                                                           beast::error_code ec, std::size_t n) {
      self->drained_ += n;
      // After 128 reads of 16 KiB exactly 2 MiB is drained, which is not over the limit; the 129th
      // read reaches 2,113,536 bytes and closes. An error, end of stream or the deadline ends it
      // sooner.
      if (ec || self->drained_ > kDrainLimit) return self->finish();
      self->drain();
    });
  }

  void finish() {
    // Reached more than once from error paths and closeNow, so only the first call acts.
    if (closed_) return;
    closed_ = true;
    beast::error_code ignored;
    tcpLayer().socket().shutdown(tcp::socket::shutdown_both, ignored);
    // Closing cancels pending operations; their handlers see errors and let go of their shared
    // pointers.
    tcpLayer().close();
  }

  const ConnectionContext& context_;
  Stream stream_;
  std::string peer_;
  // Kept between requests, so bytes read past one request start the next.
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  // Held until async_write completes, since the write refers to it.
  std::optional<HttpResponse> response_;
  std::vector<char> scratch_;
  std::size_t drained_ = 0;
  bool keepAlive_ = false;
  bool draining_ = false;
  // Set by finish; write and later finish calls check it.
  bool closed_ = false;
};

}  // namespace connection_detail

using connection_detail::HttpConnection;

}  // namespace web
