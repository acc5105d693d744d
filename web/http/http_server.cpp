#include "web/http/http_server.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "web/assets.h"
#include "web/internal/secure_random.h"

namespace web {
namespace {

constexpr const char* kCookiePrefix = "qs_";
constexpr const char* kNoStore = "no-store";
constexpr const char* kCacheFileControl =
    "max-age=0, no-cache, no-store, must-revalidate, proxy-revalidate";

std::string trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// The value of one cookie of the request; httplib parses no cookies.
std::string cookie(const httplib::Request& req, const std::string& name) {
  const std::string header = req.get_header_value("Cookie");
  std::string_view rest(header);
  while (!rest.empty()) {
    auto semi = rest.find(';');
    std::string_view part = rest.substr(0, semi);
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    auto eq = part.find('=');
    if (eq == std::string_view::npos) continue;
    if (trim(part.substr(0, eq)) == name) return trim(part.substr(eq + 1));
  }
  return {};
}

// Names of this server's session cookies that the request carries.
std::vector<std::string> sessionCookieKeys(const httplib::Request& req) {
  std::vector<std::string> keys;
  const std::string header = req.get_header_value("Cookie");
  std::istringstream in(header);
  std::string part;
  while (std::getline(in, part, ';')) {
    std::string name = trim(part.substr(0, part.find('=')));
    if (name.rfind(kCookiePrefix, 0) == 0) keys.push_back(name.substr(3));
  }
  return keys;
}

std::string jsonForScript(const Json& value) {
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string out;
  for (char c : text) {
    if (c == '<') {
      out += "\\u003c";
    } else {
      out += c;
    }
  }
  return out;
}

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

// An IPv4 peer of a dual-stack socket shows as "::ffff:a.b.c.d"; the
// session records the IPv4 address as such.
std::string plainAddress(const std::string& address) {
  constexpr std::string_view kMapped = "::ffff:";
  if (address.size() > kMapped.size() && address.compare(0, kMapped.size(), kMapped) == 0 &&
      address.find('.') != std::string::npos) {
    return address.substr(kMapped.size());
  }
  return address;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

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

}  // namespace

struct HttpServer::Impl {
  SessionTable& sessions;
  ServerModule& server;
  std::unique_ptr<httplib::Server> http;
  bool secure = false;

  Impl(SessionTable& s, ServerModule& m) : sessions(s), server(m) {}

  std::string clientAddressOf(const httplib::Request& req) const {
    const std::string& proxy = server.settings.trustedProxy;
    if (!proxy.empty() && req.remote_addr == proxy && req.has_header("X-Forwarded-For")) {
      const std::string chain = req.get_header_value("X-Forwarded-For");
      return trim(chain.substr(chain.rfind(',') == std::string::npos ? 0 : chain.rfind(',') + 1));
    }
    return plainAddress(req.remote_addr);
  }

  std::string cookieAttributes() const {
    return std::string("; Path=/; HttpOnly; SameSite=Strict") + (secure ? "; Secure" : "");
  }

  // The session the request's cookie proves to own, or null.
  std::shared_ptr<Session> ownedSession(const httplib::Request& req, const std::string& key) {
    auto session = sessions.find(key);
    if (!session) return nullptr;
    if (!secretsEqual(cookie(req, kCookiePrefix + key), session->identity().secret)) return nullptr;
    return session;
  }

  void sendJson(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_header("Cache-Control", kNoStore);
    res.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace),
                    "application/json; charset=utf-8");
  }

  void invalidSession(httplib::Response& res) {
    sendJson(res, 410, {{"invalidSession", true}, {"message", sessions.invalidSessionMessage()}});
  }

  void page(const httplib::Request& req, httplib::Response& res) {
    const Asset* index = findAsset("index.html");
    if (static_cast<int>(sessions.size()) >= server.settings.maxSessions) {
      res.status = 503;
      res.set_header("Retry-After", "60");
      res.set_content("Server busy", "text/plain; charset=utf-8");
      return;
    }
    auto session = sessions.create(clientAddressOf(req));
    const ServerSettings& s = server.settings;
    Json boot = {{"key", session->key()},
                 {"token", session->identity().token},
                 {"requestTimeout", s.requestTimeoutMs},
                 {"retries", 3},
                 {"connectionError", s.connectionErrorMessage},
                 {"retrying", s.connectionRetryMessage},
                 {"invalidSessionMessage", sessions.invalidSessionMessage()}};
    std::string html(index->body);
    replaceAll(html, "%TITLE%", htmlEscape(sessions.pageTitle()));
    replaceAll(html, "%BOOT%", jsonForScript(boot));
    // Cookies of sessions that are gone are dropped, so they do not pile up.
    for (const std::string& key : sessionCookieKeys(req)) {
      if (!sessions.find(key)) {
        res.set_header("Set-Cookie",
                       kCookiePrefix + key + "=" + cookieAttributes() + "; Max-Age=0");
      }
    }
    res.set_header("Set-Cookie", kCookiePrefix + session->key() + "=" + session->identity().secret +
                                     cookieAttributes());
    res.set_header("Cache-Control", kNoStore);
    res.set_content(html, std::string(index->contentType));
  }

  void event(const httplib::Request& req, httplib::Response& res) {
    const std::string key = req.get_header_value("X-Session");
    auto session = sessions.find(key);
    if (!session) return invalidSession(res);
    if (!secretsEqual(cookie(req, kCookiePrefix + key), session->identity().secret) ||
        !secretsEqual(req.get_header_value("X-Token"), session->identity().token)) {
      return sendJson(res, 403, {{"refused", true}});
    }
    Json request = Json::parse(req.body, nullptr, false);
    if (request.is_discarded() || !request.is_object()) {
      return sendJson(res, 400, {{"refused", true}});
    }
    Json response = session->handle(request);
    if (response.contains("invalidSessionMessage")) {
      sessions.noteInvalidSessionMessage(response["invalidSessionMessage"].get<std::string>());
    }
    if (session->ended()) {
      sessions.remove(key);
      res.set_header("Set-Cookie", kCookiePrefix + key + "=" + cookieAttributes() + "; Max-Age=0");
    }
    sendJson(res, 200, response);
  }

  // The page is going away: the beacon carries the token in its body.
  void close(const httplib::Request& req, httplib::Response& res) {
    const std::string key = req.get_param_value("s");
    auto session = ownedSession(req, key);
    if (session && secretsEqual(req.body, session->identity().token)) {
      if (session->terminateOnBrowserClose()) sessions.remove(key);
    }
    res.status = 204;
  }

  void cacheFile(const httplib::Request& req, httplib::Response& res) {
    auto session = ownedSession(req, req.matches[1]);
    auto path = session ? session->cacheFile(req.matches[2]) : std::nullopt;
    if (!path) {
      res.status = 404;
      return;
    }
    session->touch();
    res.set_header("Cache-Control", kCacheFileControl);
    res.set_header("Content-Disposition", "inline");
    res.set_content(readFile(*path), contentTypeOf(*path));
  }

  void icon(httplib::Response& res) {
    const std::filesystem::path emblem =
        std::filesystem::path(server.filesFolderPath()) / "emblem.png";
    std::error_code ec;
    if (std::filesystem::is_regular_file(emblem, ec)) {
      res.set_content(readFile(emblem), "image/png");
    } else {
      const Asset* builtin = findAsset("icon.png");
      res.set_content(std::string(builtin->body), std::string(builtin->contentType));
    }
    res.set_header("Cache-Control", "max-age=3600");
  }

  void asset(const httplib::Request& req, httplib::Response& res) {
    const Asset* a = findAsset(std::string(req.matches[1]));
    if (!a || a->name == "index.html") {
      res.status = 404;
      return;
    }
    res.set_header("Cache-Control", "no-cache");
    res.set_content(std::string(a->body), std::string(a->contentType));
  }

  std::unique_ptr<httplib::Server> makeServer() {
    const SslOptions& ssl = server.settings.ssl;
    if (!ssl.enabled) return std::make_unique<httplib::Server>();
    auto resolve = [&](const std::string& name) {
      std::filesystem::path p(name);
      return (p.is_absolute() ? p : std::filesystem::path(server.startPath()) / p).string();
    };
    const std::string cert = resolve(ssl.certFile);
    const std::string key = resolve(ssl.keyFile);
    const std::string root = resolve(ssl.rootCertFile);
    auto https = std::make_unique<httplib::SSLServer>([&](SSL_CTX& ctx) {
      // TLS 1.2 is the oldest protocol still considered safe.
      SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
      if (SSL_CTX_use_certificate_chain_file(&ctx, cert.c_str()) != 1) return false;
      if (SSL_CTX_use_PrivateKey_file(&ctx, key.c_str(), SSL_FILETYPE_PEM) != 1) return false;
      if (SSL_CTX_check_private_key(&ctx) != 1) return false;
      std::error_code ec;
      if (std::filesystem::is_regular_file(root, ec)) {
        // The root certificate completes the chain sent to browsers; client
        // certificates are not asked for.
        if (X509* ca = nullptr; FILE* f = fopen(root.c_str(), "r")) {
          ca = PEM_read_X509(f, nullptr, nullptr, nullptr);
          fclose(f);
          if (ca && SSL_CTX_add_extra_chain_cert(&ctx, ca) != 1) X509_free(ca);
        }
      }
      return true;
    });
    if (!https->is_valid()) throw std::runtime_error("the certificate files could not be loaded");
    secure = true;
    return https;
  }

  void routes() {
    http->new_task_queue = [n = server.settings.workerThreads] {
      return new httplib::ThreadPool(static_cast<size_t>(n > 0 ? n : 1));
    };
    http->set_read_timeout(std::chrono::milliseconds(server.settings.requestTimeoutMs));
    http->set_keep_alive_timeout(server.settings.keepAliveSeconds);
    http->set_socket_options([](socket_t sock) {
      // A second server on the same port must fail to start, not share the
      // port silently; the IPv6 wildcard takes IPv4 peers too.
      const int yes = 1;
      const int no = 0;
#ifdef _WIN32
      setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
                 sizeof(yes));
#else
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes), sizeof(yes));
#endif
      setsockopt(sock, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&no), sizeof(no));
    });
    http->set_payload_max_length(1 << 20);
    // Answers are small; waiting to fill packets would add tens of milliseconds.
    http->set_tcp_nodelay(true);
    http->set_default_headers({{"X-Content-Type-Options", "nosniff"},
                               {"X-Frame-Options", "SAMEORIGIN"},
                               {"Referrer-Policy", "no-referrer"},
                               {"Content-Security-Policy",
                                "default-src 'self'; img-src 'self' data:; frame-src 'self'; "
                                "object-src 'self'; frame-ancestors 'self'"}});
    http->set_exception_handler(
        [this](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
          std::string what = "unknown";
          try {
            std::rethrow_exception(ep);
          } catch (const std::exception& e) {
            what = e.what();
          } catch (...) {
          }
          server.log().write("Request failed: " + what);
          sendJson(res, 500, {{"error", "Internal server error"}});
        });
    http->Get("/", [this](const httplib::Request& q, httplib::Response& r) { page(q, r); });
    http->Post("/api/event",
               [this](const httplib::Request& q, httplib::Response& r) { event(q, r); });
    http->Post("/api/close",
               [this](const httplib::Request& q, httplib::Response& r) { close(q, r); });
    http->Get(R"(/cache/([0-9a-f]{16})/([0-9a-z.]+))",
              [this](const httplib::Request& q, httplib::Response& r) { cacheFile(q, r); });
    http->Get(R"(/app/([a-z0-9_-]+\.(?:js|css|png)))",
              [this](const httplib::Request& q, httplib::Response& r) { asset(q, r); });
    http->Get("/favicon.ico", [this](const httplib::Request&, httplib::Response& r) { icon(r); });
    http->Get("/emblem.png", [this](const httplib::Request&, httplib::Response& r) { icon(r); });
  }
};

HttpServer::HttpServer(SessionTable& sessions, ServerModule& server)
    : impl_(std::make_unique<Impl>(sessions, server)) {}

HttpServer::~HttpServer() {
  stop();
}

int HttpServer::bind() {
  impl_->http = impl_->makeServer();
  impl_->routes();
  const int wanted = impl_->server.settings.port;
  auto tryBind = [&](const std::string& host) {
    if (wanted == 0) return impl_->http->bind_to_any_port(host);
    return impl_->http->bind_to_port(host, wanted) ? wanted : -1;
  };
  const std::string& host = impl_->server.settings.bindAddress;
  // All local addresses: the IPv6 wildcard also takes IPv4 where the host
  // allows it; a host without IPv6 gets the IPv4 wildcard.
  int port = tryBind(host.empty() ? "::" : host);
  if (port <= 0 && host.empty()) port = tryBind("0.0.0.0");
  if (port <= 0) throw std::runtime_error("cannot listen on port " + std::to_string(wanted));
  return port;
}

void HttpServer::serve() {
  if (impl_->http) impl_->http->listen_after_bind();
}

void HttpServer::stop() {
  if (impl_ && impl_->http) impl_->http->stop();
}

}  // namespace web
