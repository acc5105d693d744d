// The HTTP server on an ephemeral loopback port: cookies, tokens, invalid
// sessions, time-outs, cache files and what is never served.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

#include "http_client.h"
#include "test_forms.h"
#include "web/internal/secure_random.h"
#include "web/testing/test_client.h"

namespace {

using web::Json;

// What a test keeps of one opened page: the cookie reduced to its name=value pair, the session key
// and token scraped from the page body, and the event sequence counter.
struct Browser {
  std::string cookie;  // "qs_<key>=<secret>"
  std::string key;
  std::string token;
  // Starts at 0 and post increments it before sending, so the first event request carries seq 1.
  // Refused requests also use up a number.
  long long seq = 0;
};

// Each test must call start before open or post, because app and http stay null until then. SetUp
// plants a files folder holding a password-bearing ini file and an emblem, so tests can check what
// is served and what is not.
class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder / "files" / "etc");
    // "topsecret" is the text every response body in NothingOfTheFilesFolderIsServed is searched
    // for.
    std::ofstream(folder / "files" / "etc" / "zarer.ini") << "[SECURITY]\nPASSWORD=topsecret\n";
    // These bytes are what /favicon.ico must return while this file exists.
    std::ofstream(folder / "files" / "emblem.png") << "emblem-bytes";
  }
  void TearDown() override {
    // The app is destroyed before its folder is removed, so the server has stopped using the
    // folder first.
    app.reset();
    std::filesystem::remove_all(folder);
  }

  // The default of 600000 ms keeps sessions alive for the whole test.
  // IdleSessionEndsAfterTheTimeOutAndIsFreed passes 150 to see them expire.
  void start(int sessionTimeoutMs = 600000) {
    app = std::make_unique<web::testing::TestApp>(testforms::registry(), folder);
    auto& s = app->server().settings;
    // Port 0 lets the system choose a free port. start() returns the port actually bound, and the
    // client connects to that.
    s.port = 0;
    s.bindAddress = "127.0.0.1";
    s.sessionTimeoutMs = sessionTimeoutMs;
    port = app->app().start();
    http = std::make_unique<testhttp::Client>("127.0.0.1", port);
  }

  // A GET of / creates a session. Set-Cookie is cut at its first ';' so that only name=value is
  // sent back; for example "qs_ab=cd; HttpOnly; SameSite=Strict" becomes "qs_ab=cd". Key and token
  // are taken as lowercase hex from the JSON in the page.
  Browser open() {
    auto res = http->Get("/");
    EXPECT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    Browser b;
    const std::string setCookie = res->get_header_value("Set-Cookie");
    b.cookie = setCookie.substr(0, setCookie.find(';'));
    EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(setCookie.find("SameSite=Strict"), std::string::npos);
    std::smatch m;
    const std::string& body = res->body;
    EXPECT_TRUE(std::regex_search(body, m, std::regex("\"key\":\"([0-9a-f]+)\"")));
    b.key = m[1];
    EXPECT_TRUE(std::regex_search(body, m, std::regex("\"token\":\"([0-9a-f]+)\"")));
    b.token = m[1];
    return b;
  }

  // Sends one batch of events with the three credentials. An empty token or cookie argument means
  // the browser's own is used, so a test passes one only to forge it.
  testhttp::Result post(Browser& b, const Json& events, bool init = false,
                        const std::string& token = "", const std::string& cookie = "") {
    testhttp::Headers headers = {{"X-Session", b.key},
                                 {"X-Token", token.empty() ? b.token : token},
                                 {"Cookie", cookie.empty() ? b.cookie : cookie}};
    // With init true the answer carries the title and the rendered form in ops[1], which is how
    // the tests below read it.
    Json body = {{"seq", ++b.seq}, {"init", init}, {"events", events}};
    return http->Post("/api/event", headers, body.dump(), "application/json");
  }

  // A depth-first search through the "ch" children that returns the id of the first node whose
  // "name" matches, or an empty string if none does.
  std::string idOf(const Json& node, const std::string& name) {
    if (node["name"] == name) return node["id"];
    for (const auto& c : node["ch"]) {
      std::string id = idOf(c, name);
      if (!id.empty()) return id;
    }
    return {};
  }

  // A random suffix gives each fixture instance its own temp folder.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quendar-http-" + web::randomHex(4));
  std::unique_ptr<web::testing::TestApp> app;
  std::unique_ptr<testhttp::Client> http;
  int port = 0;
};

TEST_F(HttpTest, SessionCookieAndTokenDriveTheSession) {
  start();
  Browser b = open();
  // This is the length of the secret after '='. For example, "qs_k=" followed by 32 characters
  // gives size - find - 1 = 32, which at 4 bits per hex character is 128 bits.
  EXPECT_GE(b.cookie.size() - b.cookie.find('=') - 1, 32u) << "at least 128 random bits";
  auto res = post(b, Json::array(), true);
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  Json answer = Json::parse(res->body);
  EXPECT_EQ(answer["title"], "Test Title");
  ASSERT_EQ(answer["ops"][1]["op"], "form");
  EXPECT_EQ(answer["ops"][1]["node"]["name"], "TestLogin");
  // Event answers must not be stored by the browser.
  EXPECT_EQ(res->get_header_value("Cache-Control"), "no-store");
}

TEST_F(HttpTest, RequestsWithoutTheRightTokenOrCookieAreRefused) {
  start();
  Browser b = open();
  Browser other = open();
  ASSERT_EQ(post(b, Json::array(), true)->status, 200);
  // A second init re-renders the login form so that the id of its cancel button can be read.
  const std::string ok =
      idOf(Json::parse(post(b, Json::array(), true)->body)["ops"][1]["node"], "CancelButton");
  const Json cancel = {{{"c", ok}, {"e", "click"}, {"a", Json::object()}}};
  // One character changed (a token may itself start with '0').
  const std::string altered = (b.token[0] == '0' ? "1" : "0") + b.token.substr(1);
  EXPECT_EQ(post(b, cancel, false, altered)->status, 403);
  // This is a valid token, but it belongs to another session.
  EXPECT_EQ(post(b, cancel, false, other.token)->status, 403);
  // The key and token are right but the cookie belongs to another session, so the cookie is bound
  // to its own session.
  EXPECT_EQ(post(b, cancel, false, "", other.cookie)->status, 403);
  EXPECT_EQ(post(b, cancel, false, "", "unrelated=1")->status, 403);
  // None of the refused requests reached the form.
  EXPECT_EQ(app->app().sessions().size(), 2u);
  // The same cancel with the real credentials is accepted. The answer holds "ended", and the
  // session table drops from 2 to 1.
  auto res = post(b, cancel);
  ASSERT_EQ(res->status, 200);
  EXPECT_TRUE(Json::parse(res->body).contains("ended"));
  EXPECT_EQ(app->app().sessions().size(), 1u) << "an ended session is freed";
}

TEST_F(HttpTest, UnknownSessionGetsTheInvalidSessionMessage) {
  start();
  Browser b = open();
  ASSERT_EQ(post(b, Json::array(), true)->status, 200);
  Browser ghost = b;
  // Only the key is wrong. The token and cookie are b's real ones, and the answer is 410 rather
  // than 403.
  ghost.key = "0123456789abcdef";
  auto res = post(ghost, Json::array());
  ASSERT_EQ(res->status, 410);
  Json answer = Json::parse(res->body);
  EXPECT_TRUE(answer["invalidSession"].get<bool>());
  EXPECT_EQ(answer["message"], "session Timeout. กรุณาเข้าใช้งานใหม่");
}

// The invalid-session text is available before any session of this run has answered, and the page
// served afterwards embeds the same text.
TEST_F(HttpTest, FreshServerUsesTheSessionModulesTextsBeforeAnySessionAnswered) {
  // A browser still holding a page of an earlier run addresses a session
  // this run never had, before any session of this run handled an event.
  start();
  Browser ghost;
  ghost.key = "0123456789abcdef";
  // This token and cookie were never issued. The cookie's name matches ghost.key.
  ghost.token = std::string(64, '0');
  ghost.cookie = "qs_0123456789abcdef=" + std::string(64, '0');
  auto res = post(ghost, Json::array());
  ASSERT_EQ(res->status, 410);
  EXPECT_EQ(Json::parse(res->body)["message"], "session Timeout. กรุณาเข้าใช้งานใหม่");

  auto page = http->Get("/");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<title>Test Title</title>"), std::string::npos);
  EXPECT_NE(page->body.find("\"invalidSessionMessage\":\"session Timeout."), std::string::npos);
}

TEST_F(HttpTest, IdleSessionEndsAfterTheTimeOutAndIsFreed) {
  start(150);
  // liveModules rises by one once the session is opened and initialised, and falls back when the
  // session is freed.
  const int before = testforms::liveModules;
  Browser b = open();
  ASSERT_EQ(post(b, Json::array(), true)->status, 200);
  EXPECT_EQ(testforms::liveModules, before + 1);
  // The loop polls at most 100 × 20 ms = 2 s and stops early once the table is empty.
  for (int i = 0; i < 100 && app->app().sessions().size() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(app->app().sessions().size(), 0u);
  EXPECT_EQ(testforms::liveModules, before);
  // The browser that outlived its session gets the same 410 answer as an unknown key.
  auto res = post(b, Json::array());
  ASSERT_EQ(res->status, 410);
  EXPECT_EQ(Json::parse(res->body)["message"], "session Timeout. กรุณาเข้าใช้งานใหม่");
}

TEST_F(HttpTest, ClosingThePageEndsTheSessionOnlyWithItsToken) {
  start();
  Browser b = open();
  ASSERT_EQ(post(b, Json::array(), true)->status, 200);
  testhttp::Headers headers = {{"Cookie", b.cookie}};
  // The close endpoint takes the key in the query and the token as the body. A wrong body must
  // leave the session in place.
  http->Post(("/api/close?s=" + b.key).c_str(), headers, "wrong", "text/plain");
  EXPECT_EQ(app->app().sessions().size(), 1u);
  http->Post(("/api/close?s=" + b.key).c_str(), headers, b.token, "text/plain");
  EXPECT_EQ(app->app().sessions().size(), 0u);
}

// The test signs in by a change on NameEdit and a click on OkButton. An init then renders the main
// form, and clicking MakeFile answers with a "set" op whose url names the cache file.
TEST_F(HttpTest, CacheFilesGoOnlyToTheirSessionAndAreNotCached) {
  start();
  Browser b = open();
  Json first = Json::parse(post(b, Json::array(), true)->body);
  Json login = first["ops"][1]["node"];
  post(b, {{{"c", idOf(login, "NameEdit")}, {"e", "change"}, {"a", {{"text", "A"}}}},
           {{"c", idOf(login, "OkButton")}, {"e", "click"}, {"a", Json::object()}}});
  Json main = Json::parse(post(b, Json::array(), true)->body)["ops"][1]["node"];
  Json made = Json::parse(
      post(b, {{{"c", idOf(main, "MakeFile")}, {"e", "click"}, {"a", Json::object()}}})->body);
  ASSERT_EQ(made["ops"][0]["op"], "set");
  const std::string url = made["ops"][0]["p"]["url"];

  auto mine = http->Get(url.c_str(), testhttp::Headers{{"Cookie", b.cookie}});
  ASSERT_EQ(mine->status, 200);
  EXPECT_EQ(mine->body, "%PDF-1.7 test");
  // Cache files are sent with every header that forbids keeping a copy.
  EXPECT_EQ(mine->get_header_value("Cache-Control"),
            "max-age=0, no-cache, no-store, must-revalidate, proxy-revalidate");
  EXPECT_EQ(mine->get_header_value("Content-Type"), "application/pdf");

  Browser other = open();
  // Both another session's cookie and no cookie at all get 404, the same answer as for a missing
  // file.
  EXPECT_EQ(http->Get(url.c_str(), testhttp::Headers{{"Cookie", other.cookie}})->status, 404);
  EXPECT_EQ(http->Get(url.c_str())->status, 404);
}

TEST_F(HttpTest, NothingOfTheFilesFolderIsServed) {
  start();
  Browser b = open();
  post(b, Json::array(), true);
  const testhttp::Headers withCookie = {{"Cookie", b.cookie}};
  const std::string cache = "/cache/" + b.key + "/";
  // The list covers direct paths, ".." segments, percent-encoded slashes and dots, and climbs that
  // start inside the session's own cache prefix. None may give 200 or carry the password text.
  for (const std::string& path : std::vector<std::string>{
           "/files/etc/zarer.ini", "/etc/zarer.ini", "/zarer.ini", "/app/../files/etc/zarer.ini",
           "/app/..%2ffiles%2fetc%2fzarer.ini", "/%2e%2e/files/etc/zarer.ini",
           "/app/%2e%2e/%2e%2e/files/etc/zarer.ini", cache + "../../files/etc/zarer.ini",
           cache + "..%2f..%2f..%2ffiles%2fetc%2fzarer.ini", cache + "%2e%2e%2f%2e%2e%2fzarer.ini",
           "/files/emblem.png", "/app/index.html", "/temp/"}) {
    auto res = http->Get(path.c_str(), withCookie);
    ASSERT_TRUE(res) << path;
    EXPECT_NE(res->status, 200) << path;
    EXPECT_EQ(res->body.find("topsecret"), std::string::npos) << path;
  }
}

TEST_F(HttpTest, ClientAssetsAndTheEmblemAsIconAreServed) {
  start();
  auto js = http->Get("/app/app.js");
  ASSERT_EQ(js->status, 200);
  EXPECT_NE(js->get_header_value("Content-Type").find("javascript"), std::string::npos);
  auto icon = http->Get("/favicon.ico");
  ASSERT_EQ(icon->status, 200);
  EXPECT_EQ(icon->body, "emblem-bytes");
  // Once the emblem is gone, the next request gets a built-in PNG whose bytes 1 to 3 are "PNG", as
  // in the PNG signature. The emblem is therefore not held from the first request.
  std::filesystem::remove(folder / "files" / "emblem.png");
  auto builtin = http->Get("/favicon.ico");
  ASSERT_EQ(builtin->status, 200);
  EXPECT_EQ(builtin->body.substr(1, 3), "PNG");
}

TEST_F(HttpTest, SessionsRunInParallel) {
  start();
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 8; ++i) {
    // Each thread uses its own client and its own session and sends 20 init posts, so 8 × 20 = 160
    // must succeed and 8 sessions remain.
    threads.emplace_back([&] {
      testhttp::Client c("127.0.0.1", port);
      auto page = c.Get("/");
      std::smatch m;
      // One regex captures the key then the token, so m[1] is the key and m[2] is the token.
      std::regex_search(page->body, m,
                        std::regex("\"key\":\"([0-9a-f]+)\".*\"token\":\"([0-9a-f]+)\""));
      const std::string cookie = page->get_header_value("Set-Cookie")
                                     .substr(0, page->get_header_value("Set-Cookie").find(';'));
      for (int j = 0; j < 20; ++j) {
        Json body = {{"seq", j}, {"init", true}, {"events", Json::array()}};
        auto res =
            c.Post("/api/event", {{"X-Session", m[1]}, {"X-Token", m[2]}, {"Cookie", cookie}},
                   body.dump(), "application/json");
        if (res && res->status == 200) ++ok;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok, 160);
  EXPECT_EQ(app->app().sessions().size(), 8u);
}

}  // namespace

namespace {

// The client address recorded for a session opened with the given headers.
std::string recordedAddress(web::testing::TestApp& app, testhttp::Client& http,
                            const testhttp::Headers& headers) {
  // Opens a page with the given headers, finds its session by the scraped key and returns the
  // client address stored in that session's identity.
  auto page = http.Get("/", headers);
  std::smatch m;
  std::regex_search(page->body, m, std::regex("\"key\":\"([0-9a-f]+)\""));
  return app.app().sessions().find(m[1])->identity().clientAddress;
}

TEST_F(HttpTest, ANewPageInAFullTableEndsTheOldestAnonymousSession) {
  start();
  // The limit is changed on the running server's settings and applies to the pages opened after
  // it.
  app->server().settings.maxSessions = 2;
  const Browser oldest = open();
  const Browser older = open();
  // The third page fills a table limited to two, so the oldest session is removed and the two
  // newer ones stay.
  const Browser newcomer = open();
  EXPECT_EQ(app->app().sessions().size(), 2u);
  EXPECT_EQ(app->app().sessions().find(oldest.key), nullptr);
  EXPECT_NE(app->app().sessions().find(older.key), nullptr);
  EXPECT_NE(app->app().sessions().find(newcomer.key), nullptr);
}

TEST_F(HttpTest, ASecondServerOnTheSamePortFailsToStart) {
  start();
  const auto other = std::filesystem::temp_directory_path() / ("quendar-http-" + web::randomHex(4));
  {
    // The scope destroys the second app before its folder is removed. The first server must still
    // answer afterwards.
    web::testing::TestApp second(testforms::registry(), other);
    second.server().settings.port = port;
    second.server().settings.bindAddress = "127.0.0.1";
    EXPECT_THROW(second.app().start(), std::runtime_error);
  }
  std::filesystem::remove_all(other);
  EXPECT_EQ(http->Get("/")->status, 200);
}

TEST_F(HttpTest, CacheFilesLeftByAnEarlierRunGoAtStartButNotByAFailedSecondServer) {
  // A session folder left in temp/sessions must be gone once start returns.
  const auto leftover = folder / "temp" / "sessions" / "0123456789abcdef" / "slip.pdf";
  std::filesystem::create_directories(leftover.parent_path());
  std::ofstream(leftover) << "an earlier run's pay slips";
  start();
  EXPECT_FALSE(std::filesystem::exists(leftover.parent_path()));

  // A live session's file survives a second server that cannot get the port.
  Browser b = open();
  ASSERT_EQ(post(b, Json::array(), true)->status, 200);
  // The file gets a path inside this session's cache. It is written so that it exists on disk.
  const web::CacheFile file = app->app().sessions().find(b.key)->newCacheFile("pdf");
  std::ofstream(file.path) << "pdf";
  {
    // The second server uses the same folder, and its failed start must not clear the live
    // session's files.
    web::testing::TestApp second(testforms::registry(), folder);
    second.server().settings.port = port;
    second.server().settings.bindAddress = "127.0.0.1";
    EXPECT_THROW(second.app().start(), std::runtime_error);
  }
  EXPECT_TRUE(std::filesystem::exists(file.path));
}

TEST_F(HttpTest, ForwardedAddressIsBelievedOnlyFromTheTrustedProxy) {
  start();
  // The header holds two entries. Only the last one may be believed, and only when the peer is the
  // trusted proxy.
  const testhttp::Headers forwarded = {{"X-Forwarded-For", "203.0.113.9, 10.9.8.7"}};
  EXPECT_EQ(recordedAddress(*app, *http, forwarded), "127.0.0.1");
  app->server().settings.trustedProxy = "127.0.0.1";
  EXPECT_EQ(recordedAddress(*app, *http, forwarded), "10.9.8.7");
  // Without the header, even the trusted proxy's own address is recorded.
  EXPECT_EQ(recordedAddress(*app, *http, {}), "127.0.0.1");
}

}  // namespace
