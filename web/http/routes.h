#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "web/internal/session_table.h"
#include "web/server_module.h"

namespace web {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

// What the server answers, as a plain table of routes: the browser client, the
// site icon, the sessions' events and their cache files; nothing else, and
// never a file of the files folder. Whether a request owns the session it
// names is checked once, before its route's handler runs. Runs on the worker
// threads; any number of requests at once.
class Routes {
 public:
  Routes(SessionTable& sessions, ServerModule& server, bool secure);

  // The answer to one request from a peer (its address normalised).
  HttpResponse answer(const HttpRequest& req, const std::string& peer);

  // The address recorded for the request's client: the last hop the trusted
  // proxy forwarded when the peer is that proxy, else the peer's own (see
  // forwardedClientAddress).
  std::string clientAddressOf(const HttpRequest& req, const std::string& peer) const;

  // The headers every answer carries, those of the server's refusals too.
  static void addStandardHeaders(HttpResponse& res);

  struct Exchange;

 private:
  void page(Exchange& x);
  void event(Exchange& x);
  void close(Exchange& x);
  void cacheFile(Exchange& x);
  void icon(Exchange& x);
  void asset(Exchange& x);
  void sendJson(Exchange& x, unsigned status, const Json& body);
  std::string cookieAttributes() const;

  SessionTable& sessions_;
  ServerModule& server_;
  bool secure_;
};

}  // namespace web
