/*
 * Answers every HTTP request from a fixed table of routes; each entry gives the method, an exact
 * path or prefix, where the session key and token come from, and what a refused request gets.
 * answer builds an Exchange from the split target and the client address, takes the first matching
 * route, and for non-open routes finds the session by its 16-hex-digit key and checks the qs_
 * cookie secret and, where needed, the token before calling the handler. The page handler opens a
 * session and embeds its key and token in index.html; event passes a checked batch to the session;
 * close ends it when the page goes away.
 */
#include "web/http/routes.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "web/assets.h"
#include "web/http/event_batch.h"
#include "web/http/peer_address.h"
#include "web/internal/secure_random.h"

namespace web {

namespace http = boost::beast::http;

namespace {

// Each session's secret sits in a cookie named by this prefix and the session key, so one browser
// can hold several sessions.
constexpr std::string_view kCookiePrefix = "qs_";
constexpr const char* kNoStore = "no-store";
constexpr const char* kCacheFileControl =
    "max-age=0, no-cache, no-store, must-revalidate, proxy-revalidate";

std::string_view trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Wraps the same characters without copying; the result points into the request.
std::string_view view(boost::beast::string_view s) {
  return {s.data(), s.size()};
}

// Only the first field with this name is read; a missing field gives an empty string.
std::string header(const HttpRequest& req, std::string_view name) {
  const auto it = req.find(boost::beast::string_view(name.data(), name.size()));
  return it == req.end() ? std::string() : std::string(it->value());
}

// The value of one cookie of the request.
std::string cookie(const HttpRequest& req, std::string_view name) {
  // Only the first Cookie header is read.
  const std::string all = header(req, "Cookie");
  std::string_view rest(all);
  while (!rest.empty()) {
    const auto semi = rest.find(';');
    const std::string_view part = rest.substr(0, semi);
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    const auto eq = part.find('=');
    if (eq == std::string_view::npos) continue;
    // Names and values are trimmed; the first pair with this name wins, and no match gives an
    // empty string.
    if (trim(part.substr(0, eq)) == name) return std::string(trim(part.substr(eq + 1)));
  }
  return {};
}

// Keys of this server's session cookies that the request carries.
std::vector<std::string> sessionCookieKeys(const HttpRequest& req) {
  std::vector<std::string> keys;
  const std::string all = header(req, "Cookie");
  std::istringstream in(all);
  std::string part;
  while (std::getline(in, part, ';')) {
    // A part without '=' is taken whole as the name.
    const std::string_view name = trim(std::string_view(part).substr(0, part.find('=')));
    // For " qs_0123456789abcdef=x" the key is "0123456789abcdef"; callers still check it with
    // isHexKey.
    if (name.starts_with(kCookiePrefix)) keys.emplace_back(name.substr(kCookiePrefix.size()));
  }
  return keys;
}

// The value of one parameter of the query string (no percent-decoding: the
// parameters this server reads are plain hex).
std::string queryParam(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto eq = part.find('=');
    // The first match wins; a parameter without '=' gives an empty value.
    if (part.substr(0, eq) == name) {
      return eq == std::string_view::npos ? std::string() : std::string(part.substr(eq + 1));
    }
  }
  return {};
}

std::string jsonForScript(const Json& value) {
  std::string out;
  for (char c : value.dump(-1, ' ', false, Json::error_handler_t::replace)) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

// Escapes the four characters that matter in text and double-quoted attributes; used for the page
// title.
std::string htmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Only these three extensions get a specific type; every other file is sent as bytes.
std::string contentTypeOf(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  if (ext == ".pdf") return "application/pdf";
  if (ext == ".png") return "image/png";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (auto pos = text.find(from); pos != std::string::npos;
       pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
}

// Exactly 16 lowercase hex digits; other text never reaches the session table.
bool isHexKey(std::string_view key) {
  return key.size() == 16 && key.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Who must a request be to reach a route, where it names its session, and
// what it gets when it is not.
enum class Access { open, owner, ownerWithToken };
// The X-Session header, the "s" query parameter, or the first path segment after the route's
// prefix.
enum class KeyFrom { none, header, query, path };
// The X-Token header, or the whole request body.
enum class TokenFrom { none, header, body };
// sessionGone answers JSON 410 or 403, noContent an empty 204, notFound and none a 404.
enum class Refusal { none, sessionGone, notFound, noContent };

}  // namespace

// Per-request state handed to each handler; path, query and rest point into the request target, so
// it must not outlive req.
struct Routes::Exchange {
  const HttpRequest& req;
  std::string_view path;
  std::string_view query;
  // What follows the route's path when it is a prefix.
  std::string_view rest;
  std::string clientAddress;
  std::string key;
  // Set only after the access checks pass.
  std::shared_ptr<Session> session;
  HttpResponse res;
};

namespace {

struct Route {
  http::verb method;
  // Exact, or a prefix when it ends with '/'.
  std::string_view path;
  Access access;
  KeyFrom key;
  TokenFrom token;
  Refusal refusal;
  // The member handler called with the Exchange once access is granted.
  void (Routes::*handle)(Routes::Exchange&);
};

}  // namespace

Routes::Routes(SessionTable& sessions, ServerModule& server, bool secure)
    : sessions_(sessions), server_(server), secure_(secure) {}

void Routes::addStandardHeaders(HttpResponse& res) {
  res.set("X-Content-Type-Options", "nosniff");
  res.set("X-Frame-Options", "SAMEORIGIN");
  res.set("Referrer-Policy", "no-referrer");
  res.set("Content-Security-Policy",
          "default-src 'self'; img-src 'self' data:; frame-src 'self'; object-src 'self'; "
          "frame-ancestors 'self'");
}

std::string Routes::clientAddressOf(const HttpRequest& req, const std::string& peer) const {
  // Every line counts: a proxy may add a line of its own after the client's.
  std::vector<std::string_view> forwardedFor;
  const auto [first, end] = req.equal_range("X-Forwarded-For");
  for (auto line = first; line != end; ++line) forwardedFor.push_back(view(line->value()));
  // forwardedClientAddress trusts only the last entry, and only when the peer is the configured
  // proxy.
  return forwardedClientAddress(peer, server_.settings.trustedProxy, forwardedFor);
}

std::string Routes::cookieAttributes() const {
  // Secure is added only when the server runs over TLS.
  return std::string("; Path=/; HttpOnly; SameSite=Strict") + (secure_ ? "; Secure" : "");
}

void Routes::sendJson(Exchange& x, unsigned status, const Json& body) {
  x.res.result(status);
  x.res.set(http::field::cache_control, kNoStore);
  x.res.set(http::field::content_type, "application/json; charset=utf-8");
  x.res.body() = body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

HttpResponse Routes::answer(const HttpRequest& req, const std::string& peer) {
  // The first matching entry wins, so order matters.
  static const Route kRoutes[] = {
      {http::verb::get, "/", Access::open, KeyFrom::none, TokenFrom::none, Refusal::none,
       &Routes::page},
      {http::verb::post, "/api/event", Access::ownerWithToken, KeyFrom::header, TokenFrom::header,
       Refusal::sessionGone, &Routes::event},
      {http::verb::post, "/api/close", Access::ownerWithToken, KeyFrom::query, TokenFrom::body,
       Refusal::noContent, &Routes::close},
      {http::verb::get, "/cache/", Access::owner, KeyFrom::path, TokenFrom::none, Refusal::notFound,
       &Routes::cacheFile},
      {http::verb::get, "/app/", Access::open, KeyFrom::none, TokenFrom::none, Refusal::none,
       &Routes::asset},
      {http::verb::get, "/favicon.ico", Access::open, KeyFrom::none, TokenFrom::none, Refusal::none,
       &Routes::icon},
      {http::verb::get, "/emblem.png", Access::open, KeyFrom::none, TokenFrom::none, Refusal::none,
       &Routes::icon},
  };
  const std::string_view target = view(req.target());
  // The target splits at the first '?': "/api/close?s=abc" gives path "/api/close" and query
  // "s=abc".
  const auto mark = target.find('?');
  Exchange x{req,
             target.substr(0, mark),
             mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1),
             {},
             clientAddressOf(req, peer),
             {},
             nullptr,
             HttpResponse(http::status::ok, req.version())};
  addStandardHeaders(x.res);

  const Route* route = nullptr;
  for (const Route& r : kRoutes) {
    // "/" has length 1, so it matches only exactly; "/cache/" matches "/cache/x" with rest "x".
    const bool prefix = r.path.size() > 1 && r.path.back() == '/';
    if (r.method == req.method() && (prefix ? x.path.starts_with(r.path) : x.path == r.path)) {
      route = &r;
      x.rest = prefix ? x.path.substr(r.path.size()) : std::string_view();
      break;
    }
  }
  // No route for this method and path: an empty 404.
  if (!route) {
    x.res.result(http::status::not_found);
    return std::move(x.res);
  }

  if (route->access != Access::open) {
    switch (route->key) {
      case KeyFrom::header:
        x.key = header(req, "X-Session");
        break;
      case KeyFrom::query:
        x.key = queryParam(x.query, "s");
        break;
      case KeyFrom::path:
        // Rest "0123456789abcdef/report.pdf" gives key "0123456789abcdef" and rest "report.pdf";
        // with no '/', the key is all of rest and rest stays unchanged.
        x.key = std::string(x.rest.substr(0, x.rest.find('/')));
        if (x.key.size() < x.rest.size()) x.rest.remove_prefix(x.key.size() + 1);
        break;
      case KeyFrom::none:
        break;
    }
    // A malformed key skips the lookup, leaving session null just as for an unknown key.
    const auto session = isHexKey(x.key) ? sessions_.find(x.key) : nullptr;
    // Ownership is shown by the qs_ cookie for this key matching the session's secret, compared
    // with secretsEqual.
    const bool owner = session && secretsEqual(cookie(req, std::string(kCookiePrefix) + x.key),
                                               session->identity().secret);
    bool tokenOk = true;
    // The token is checked only for owners, and only on routes that demand it.
    if (route->access == Access::ownerWithToken && owner) {
      const std::string token =
          route->token == TokenFrom::header ? header(req, "X-Token") : req.body();
      tokenOk = secretsEqual(token, session->identity().token);
    }
    if (!owner || !tokenOk) {
      switch (route->refusal) {
        case Refusal::sessionGone:
          // 410 tells the page its session is gone; 403 means it exists but the cookie or token
          // did not match.
          if (!session) {
            sendJson(x, 410,
                     {{"invalidSession", true}, {"message", sessions_.invalidSessionMessage()}});
          } else {
            sendJson(x, 403, {{"refused", true}});
          }
          break;
        case Refusal::noContent:
          x.res.result(http::status::no_content);
          break;
        case Refusal::notFound:
        case Refusal::none:
          x.res.result(http::status::not_found);
          break;
      }
      return std::move(x.res);
    }
    x.session = session;
  }
  (this->*route->handle)(x);
  return std::move(x.res);
}

void Routes::page(Exchange& x) {
  const ServerSettings& s = server_.settings;
  // The session is opened for the client address; when none is given the answer is 503 with a
  // 60-second Retry-After.
  auto session = sessions_.open(x.clientAddress);
  if (!session) {
    x.res.result(http::status::service_unavailable);
    x.res.set(http::field::retry_after, "60");
    x.res.set(http::field::content_type, "text/plain; charset=utf-8");
    x.res.body() = "Server busy";
    return;
  }
  const Asset* index = findAsset("index.html");
  const Json boot = {{"key", session->key()},
                     {"token", session->identity().token},
                     {"requestTimeout", s.requestTimeoutMs},
                     {"retries", 3},
                     {"connectionError", s.connectionErrorMessage},
                     {"retrying", s.connectionRetryMessage},
                     {"invalidSessionMessage", sessions_.invalidSessionMessage()}};
  std::string html(index->body);
  // The title is HTML-escaped and the boot object script-escaped, since each lands in a different
  // part of the page.
  replaceAll(html, "%TITLE%", htmlEscape(sessions_.pageTitle()));
  replaceAll(html, "%BOOT%", jsonForScript(boot));
  // Cookies of sessions that are gone are dropped, so they do not pile up.
  for (const std::string& key : sessionCookieKeys(x.req)) {
    // Only well-formed keys of sessions missing from the table are expired with Max-Age=0.
    if (isHexKey(key) && !sessions_.find(key)) {
      x.res.insert(http::field::set_cookie,
                   std::string(kCookiePrefix) + key + "=" + cookieAttributes() + "; Max-Age=0");
    }
  }
  // The new session's cookie carries its secret, which later owner checks compare against.
  x.res.insert(http::field::set_cookie, std::string(kCookiePrefix) + session->key() + "=" +
                                            session->identity().secret + cookieAttributes());
  x.res.set(http::field::cache_control, kNoStore);
  x.res.set(http::field::content_type, std::string(index->contentType));
  x.res.body() = std::move(html);
}

void Routes::event(Exchange& x) {
  // The batch's shape is checked before the session sees it; a bad shape gets 400.
  const auto batch = parseEventBatch(x.req.body());
  if (!batch) return sendJson(x, 400, {{"refused", true}});
  Json response = x.session->handle(*batch);
  if (const auto text = response.find("invalidSessionMessage");
      text != response.end() && text->is_string()) {
    // A new invalid-session text reported by the session is passed to the table.
    sessions_.noteInvalidSessionMessage(text->get<std::string>());
  }
  // A session that ended during this event is removed and its cookie expired in the same answer.
  if (x.session->ended()) {
    sessions_.remove(x.key);
    x.res.insert(http::field::set_cookie,
                 std::string(kCookiePrefix) + x.key + "=" + cookieAttributes() + "; Max-Age=0");
  }
  sendJson(x, 200, response);
}

// The page is going away: the beacon carries the token in its body.
void Routes::close(Exchange& x) {
  // The session is removed only when it is set to end on browser close; the answer is 204 either
  // way.
  if (x.session->terminateOnBrowserClose()) sessions_.remove(x.key);
  x.res.result(http::status::no_content);
}

void Routes::cacheFile(Exchange& x) {
  // The session maps the rest of the path to a file; no file gives 404.
  const auto path = x.session->cacheFile(std::string(x.rest));
  if (!path) {
    x.res.result(http::status::not_found);
    return;
  }
  // Only a successful file lookup counts as activity.
  x.session->touch();
  x.res.set(http::field::cache_control, kCacheFileControl);
  x.res.set(http::field::content_disposition, "inline");
  x.res.set(http::field::content_type, contentTypeOf(*path));
  x.res.body() = readFile(*path);
}

void Routes::icon(Exchange& x) {
  const std::filesystem::path emblem =
      std::filesystem::path(server_.filesFolderPath()) / "emblem.png";
  std::error_code ec;
  // An emblem.png in the files folder takes the place of the built-in icon, for both /favicon.ico
  // and /emblem.png.
  if (std::filesystem::is_regular_file(emblem, ec)) {
    x.res.set(http::field::content_type, "image/png");
    x.res.body() = readFile(emblem);
  } else {
    const Asset* builtin = findAsset("icon.png");
    x.res.set(http::field::content_type, std::string(builtin->contentType));
    x.res.body() = std::string(builtin->body);
  }
  // Both icon sources may be cached for an hour.
  x.res.set(http::field::cache_control, "max-age=3600");
}

void Routes::asset(Exchange& x) {
  // Plain client file names only: nothing that could leave the folder.
  const bool plainName = !x.rest.empty() &&
                         x.rest.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-.") ==
                             std::string_view::npos &&
                         x.rest.find("..") == std::string_view::npos;
  // "main.js" passes, while "a/b.js" or "x..js" never reaches findAsset.
  const Asset* a = plainName ? findAsset(x.rest) : nullptr;
  // index.html is served only by the page route, which fills in its placeholders.
  if (!a || a->name == "index.html") {
    x.res.result(http::status::not_found);
    return;
  }
  x.res.set(http::field::cache_control, "no-cache");
  x.res.set(http::field::content_type, std::string(a->contentType));
  x.res.body() = std::string(a->body);
}

}  // namespace web
