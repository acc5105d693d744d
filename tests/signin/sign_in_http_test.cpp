// The login form over HTTP on an ephemeral loopback port, as a guessing
// client and a proxy's clients reach it: throttled guesses, the trusted
// proxy's IPv4 address on a dual-stack socket, errors shown before sign-in.
#include <thread>

#include "http_client.h"
#include "signin/sign_in_throttle.h"
#include "signin_fixture.h"

namespace signin_test {
namespace {

using web::Json;

// The one box text that every wrong name or password gets.
constexpr const char* kNotFound = "ไม่พบผู้ใช้งานหรือรหัสผ่านไม่ถูกต้อง";

// One browser page: its session and the login form's component ids.
class Browser {
 public:
  // Delegates to the header constructor, adding X-Forwarded-For only when an address is given.
  Browser(int port, const std::string& forwardedFor = {})
      : Browser(port, forwardedFor.empty() ? testhttp::Headers()
                                           : testhttp::Headers{{"X-Forwarded-For", forwardedFor}}) {
  }
  // Every request carries the headers (X-Forwarded-For lines, say), as
  // through a proxy.
  Browser(int port, testhttp::Headers headers)
      : http_("127.0.0.1", port), extra_(std::move(headers)) {
    http_.set_timeout(std::chrono::seconds(10));
    // The page's boot data yields the session key and token. The cookie is the name=value part of
    // Set-Cookie, cut at the first semicolon; a missing header gives an empty cookie.
    auto page = http_.Get("/", extra_);
    EXPECT_TRUE(page && page->status == 200);
    key = field(page->body, "key");
    token_ = field(page->body, "token");
    const std::string setCookie = page->get_header_value("Set-Cookie");
    cookie_ = setCookie.substr(0, setCookie.find(';'));
    // The first request is sent with init set. Its second op carries the form shown, whose
    // component tree is indexed from name to id.
    const Json first = send(Json::array(), true);
    formName = first["ops"][1]["node"]["name"];
    collect(first["ops"][1]["node"]);
  }

  testhttp::Result post(const std::string& body) {
    // Every request repeats the extra headers and adds the session key, the token and the cookie.
    testhttp::Headers headers = extra_;
    headers.emplace("X-Session", key);
    headers.emplace("X-Token", token_);
    headers.emplace("Cookie", cookie_);
    return http_.Post("/api/event", headers, body, "application/json");
  }

  Json send(const Json& events, bool init = false) {
    // seq_ rises by one on each send, starting at 1. A failed request gives a null Json after the
    // failed expectation.
    auto res = post(Json({{"seq", ++seq_}, {"init", init}, {"events", events}}).dump());
    EXPECT_TRUE(res && res->status == 200);
    return res ? Json::parse(res->body) : Json();
  }

  static Json event(const std::string& id, const char* name, Json args = Json::object()) {
    return {{"c", id}, {"e", name}, {"a", std::move(args)}};
  }

  // Types both fields and presses OK; returns the texts of the boxes shown.
  std::vector<std::string> signIn(const std::string& login, const std::string& password) {
    // All three events go in one request, so the click sees both fields already set.
    const Json answer = send({event(id("UniEdit1"), "change", {{"text", login}}),
                              event(id("UniEdit2"), "change", {{"text", password}}),
                              event(id("UniButton1"), "click")});
    last = answer;
    std::vector<std::string> texts;
    for (const auto& box : answer["boxes"]) texts.push_back(box["text"]);
    return texts;
  }

  // Only the last answer is checked, for a form op that shows MainForm.
  bool signedIn() const {
    for (const auto& op : last["ops"]) {
      if (op["op"] == "form" && op["node"]["name"] == "MainForm") return true;
    }
    return false;
  }

  // at throws for a name that was not in the first form's tree.
  const std::string& id(const std::string& name) const { return ids_.at(name); }

  std::string key;
  // The form the first answer showed.
  std::string formName;
  Json last;

 private:
  // A text value of the page's boot data, such as its session key.
  static std::string field(const std::string& page, const std::string& name) {
    const std::string start = "\"" + name + "\":\"";
    const auto at = page.find(start);
    if (at == std::string::npos) return {};
    const auto from = at + start.size();
    return page.substr(from, page.find('"', from) - from);
  }

  // Recurses through ch, so nested components are indexed as well.
  void collect(const Json& node) {
    ids_[node["name"]] = node["id"];
    for (const auto& c : node["ch"]) collect(c);
  }

  testhttp::Client http_;
  testhttp::Headers extra_;
  std::string token_, cookie_;
  long long seq_ = 0;
  std::map<std::string, std::string> ids_;
};

class SignInOverHttp : public SignInFixture {
 protected:
  // The server behind a proxy on this host (dual-stack, as an installation
  // listens), with short waits so that the test runs fast.
  int start(int firstWaitMs = 400) {
    writeServerSettings(std::string(R"({"connection": {"provider": "SQLite", "database": )") +
                        R"("db/QuendarDB.db"}, "trustedProxy": "127.0.0.1", )" +
                        R"("signInThrottle": {"firstWaitMs": )" + std::to_string(firstWaitMs) +
                        R"(, "longestWaitMs": 5000}})");
    auto& s = app().server().settings;
    // Port 0 lets the system pick a free port, which start returns.
    s.port = 0;
    // An IPv6 socket bound to the IPv4-mapped loopback: IPv4 peers show as
    // "::ffff:127.0.0.1", as on a dual-stack wildcard, yet nothing leaves loopback.
    s.bindAddress = "::ffff:127.0.0.1";
    return app().app().start();
  }
};

TEST_F(SignInOverHttp, GuessesWaitOnceTheLimitIsPassedWhileOthersSignInAtOnce) {
  const int port = start();
  Browser guesser(port, "203.0.113.5");
  // The first five wrong passwords each get the not-found box.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(guesser.signIn("payroll1", "guess-" + std::to_string(i)),
              std::vector<std::string>{kNotFound});
  }
  // Refused at once, even with the right password, and the refusal says
  // nothing about the password.
  const auto refused = guesser.signIn("payroll1", "1234");
  ASSERT_EQ(refused.size(), 1u);
  // The 400 ms wait is shown rounded up to whole seconds, as the wait message test below shows.
  EXPECT_NE(refused[0].find("กรุณารอ 1 วินาที"), std::string::npos) << refused[0];
  EXPECT_FALSE(guesser.signedIn());
  // A guess at another account from the same address waits too.
  EXPECT_EQ(guesser.signIn("payroll2", "0000").size(), 1u);
  EXPECT_NE(guesser.last["boxes"][0]["text"].get<std::string>().find("กรุณารอ"), std::string::npos);

  // Another client signs in to another account at once.
  Browser colleague(port, "203.0.113.6");
  EXPECT_TRUE(colleague.signIn("payroll2", "5678").empty());
  EXPECT_TRUE(colleague.signedIn());

  // Each failure is logged with the name and the address, no password.
  const auto failures = logLines("Sign-in failed");
  // Only the five real failures are logged as failed. Every Sign-in line carries the account name
  // and the guesser's address, never a password.
  EXPECT_EQ(failures.size(), 5u);
  for (const auto& line : logLines("Sign-in")) {
    EXPECT_NE(line.find("\"payroll"), std::string::npos) << line;
    EXPECT_NE(line.find("203.0.113.5"), std::string::npos) << line;
    EXPECT_EQ(line.find("guess-"), std::string::npos) << line;
    EXPECT_EQ(line.find("1234"), std::string::npos) << line;
  }

  // After the wait the right password signs in, which clears the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(450));
  EXPECT_TRUE(guesser.signIn("payroll1", "1234").empty());
  EXPECT_TRUE(guesser.signedIn());
}

TEST_F(SignInOverHttp, TenThousandGuessesInOneRequestAreRefusedByShape) {
  const int port = start();
  Browser guesser(port, "203.0.113.5");
  Json events = Json::array();
  // 10,000 change and click pairs make 20,000 events in one request.
  for (int i = 0; i < 10000; ++i) {
    events.push_back(Browser::event(guesser.id("UniEdit2"), "change",
                                    {{"text", std::to_string(1000 + i % 9000)}}));
    events.push_back(Browser::event(guesser.id("UniButton1"), "click"));
  }
  auto res = guesser.post(Json({{"seq", 50}, {"events", events}}).dump());
  ASSERT_TRUE(res);
  // The request is refused with status 400 before any event runs, so no Sign-in line is ever
  // logged.
  EXPECT_EQ(res->status, 400);
  EXPECT_TRUE(logLines("Sign-in").empty()) << "no guess ran";
}

TEST_F(SignInOverHttp, TheIpv4TrustedProxyIsHonouredAndItsClientsKeepOffTheSettingsPage) {
  const int port = start();
  Browser outside(port, "198.51.100.7");
  // The peer is the trusted proxy, so the session takes its client address from the forwarded
  // header.
  EXPECT_EQ(app().app().sessions().find(outside.key)->identity().clientAddress, "198.51.100.7");
  // Key 120 is F9, the reveal key, pressed on the login form.
  outside.send(
      Json::array({Browser::event(outside.id("UniLoginForm1"), "keydown", {{"key", 120}})}));
  // The login form is still the session's only form.
  EXPECT_EQ(app().app().sessions().find(outside.key)->forms().size(), 1u);
  auto& form =
      dynamic_cast<TUniLoginForm1&>(*app().app().sessions().find(outside.key)->forms().front());
  EXPECT_FALSE(form.UniTabSheet3->tabVisible()) << "a forwarded client is not this host";

  // The proxy's host itself, without a forwarded address, is this host.
  Browser local(port);
  // Without a forwarded header, the address is the peer's own IPv4 address, not the mapped IPv6
  // form.
  EXPECT_EQ(app().app().sessions().find(local.key)->identity().clientAddress, "127.0.0.1");
  local.send(Json::array({Browser::event(local.id("UniLoginForm1"), "keydown", {{"key", 120}})}));
  auto& localForm =
      dynamic_cast<TUniLoginForm1&>(*app().app().sessions().find(local.key)->forms().front());
  EXPECT_TRUE(localForm.UniTabSheet3->tabVisible());
}

TEST_F(SignInOverHttp, TheSettingsPageGoesByTheLastHopTheTrustedProxyAdded) {
  const int port = start();
  constexpr const char* kForwarded = "X-Forwarded-For";
  struct Case {
    const char* what;
    const char* trustedProxy;
    testhttp::Headers headers;
    const char* client;
    bool allowed;
  };
  // When the peer is the trusted proxy, the last entry of the last X-Forwarded-For line decides
  // the address. An empty or unparsable last entry falls back to the peer. When the peer is not
  // the trusted proxy, or none is set, the header is ignored. The page is allowed only when the
  // result is loopback.
  const Case cases[] = {
      {"one line", "127.0.0.1", {{kForwarded, "198.51.100.7"}}, "198.51.100.7", false},
      {"one line from the proxy's host",
       "127.0.0.1",
       {{kForwarded, "127.0.0.1"}},
       "127.0.0.1",
       true},
      {"a chain with a spoofed first entry",
       "127.0.0.1",
       {{kForwarded, "127.0.0.1, 198.51.100.7"}},
       "198.51.100.7",
       false},
      {"the client's spoofed line before the proxy's",
       "127.0.0.1",
       {{kForwarded, "127.0.0.1"}, {kForwarded, "198.51.100.7"}},
       "198.51.100.7",
       false},
      {"two lines in the other order",
       "127.0.0.1",
       {{kForwarded, "198.51.100.7"}, {kForwarded, "127.0.0.1"}},
       "127.0.0.1",
       true},
      {"a spoofed line before a chain",
       "127.0.0.1",
       {{kForwarded, "127.0.0.1"}, {kForwarded, "127.0.0.1, 203.0.113.5"}},
       "203.0.113.5",
       false},
      {"an empty value: the peer", "127.0.0.1", {{kForwarded, ""}}, "127.0.0.1", true},
      {"a last hop that is no address: the peer, not the entry before",
       "127.0.0.1",
       {{kForwarded, "198.51.100.7, not-an-address"}},
       "127.0.0.1",
       true},
      {"the peer is not the trusted proxy",
       "192.0.2.1",
       {{kForwarded, "198.51.100.7"}},
       "127.0.0.1",
       true},
      {"no trusted proxy", "", {{kForwarded, "198.51.100.7"}}, "127.0.0.1", true},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The trusted proxy is changed on the running server, and the settings file is reset before
    // each row.
    app().server().settings.trustedProxy = c.trustedProxy;
    writeSettings(kDemoSettings);
    Browser b(port, c.headers);
    const auto session = app().app().sessions().find(b.key);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->identity().clientAddress, c.client);
    b.send(Json::array({Browser::event(b.id("UniLoginForm1"), "keydown", {{"key", 120}})}));
    auto& form = dynamic_cast<TUniLoginForm1&>(*session->forms().front());
    EXPECT_EQ(form.UniTabSheet3->tabVisible(), c.allowed);
    // A server name unique to each row keeps a save from an earlier row from passing a later row's
    // check.
    const std::string server = "saved-by-row-" + std::to_string(++row);
    const Json saved = b.send({Browser::event(b.id("UniEdit3"), "change", {{"text", server}}),
                               Browser::event(b.id("UniButton4"), "click")});
    EXPECT_EQ(settingsText().find("DB_SERVER=" + server) != std::string::npos, c.allowed);
    // An allowed save shows the old server box and the saved box. A refused save shows no box.
    EXPECT_EQ(saved["boxes"].size(), c.allowed ? 2u : 0u) << saved["boxes"].dump();
  }
}

TEST_F(SignInOverHttp, PagesFromManyAddressesEndTheOldestAnonymousOnesAndLockNobodyOut) {
  const int port = start();
  auto& s = app().server().settings;
  // The anonymous budget is 12, below both the 40-session total and any single address's cap.
  s.maxSessions = 40;
  s.maxAnonymousSessions = 12;
  Browser worker(port, "203.0.113.6");
  ASSERT_TRUE(worker.signIn("payroll2", "5678").empty());
  ASSERT_TRUE(worker.signedIn());

  // Fifteen addresses, three pages each: more than the budget, less than any
  // address's own cap.
  std::vector<std::unique_ptr<Browser>> visitors;
  // 45 login pages are opened in order. Only the newest 12, indices 33 to 44, survive, next to the
  // signed-in worker.
  for (int address = 1; address <= 15; ++address) {
    for (int page = 0; page < 3; ++page) {
      visitors.push_back(std::make_unique<Browser>(port, "198.51.100." + std::to_string(address)));
      EXPECT_EQ(visitors.back()->formName, "UniLoginForm1");
    }
  }
  auto& sessions = app().app().sessions();
  EXPECT_EQ(sessions.size(), 13u) << "the signed-in one and the budget's twelve";
  for (std::size_t i = 0; i < visitors.size(); ++i) {
    const auto session = sessions.find(visitors[i]->key);
    ASSERT_EQ(session != nullptr, i >= 33) << "page " << i;
    if (!session) continue;
    const auto& m = dynamic_cast<const TUniMainModule&>(*session->module());
    // A page that has not signed in holds no open connection or query.
    EXPECT_FALSE(m.UniConnection1.connected()) << "a login page holds no connection";
    EXPECT_FALSE(m.UniQuery14.active());
  }

  // The signed-in session goes on working.
  const Json answer = worker.send(Json::array());
  EXPECT_FALSE(answer.contains("ended")) << answer.dump();
  EXPECT_NE(sessions.find(worker.key), nullptr);

  // A newcomer still gets the login form, ending the oldest page left, and
  // signs in on its fresh session.
  Browser newcomer(port, "192.0.2.44");
  EXPECT_EQ(newcomer.formName, "UniLoginForm1");
  EXPECT_EQ(sessions.find(visitors[33]->key), nullptr);
  EXPECT_TRUE(newcomer.signIn("payroll1", "1234").empty());
  EXPECT_TRUE(newcomer.signedIn());
  const auto& m = dynamic_cast<const TUniMainModule&>(*sessions.find(newcomer.key)->module());
  EXPECT_TRUE(m.UniConnection1.connected());
  EXPECT_EQ(m.GroupData, "01");
}

TEST_F(SignInOverHttp, ADatabaseErrorBeforeSignInNamesNoFolderOfTheServer) {
  // The database sits in a folder that does not exist, so the first sign-in fails on opening it.
  writeSettings(
      "[SECURITY]\r\nPROVIDER=SQLite\r\nDB_SERVER=dbhost\r\nDB_NAME=db/nowhere/QuendarDB.db\r\n"
      "USERNAME=payroll\r\nPASSWORD=x\r\nDB_PORT=1433\r\n");
  const int port = start();
  Browser visitor(port);
  const auto texts = visitor.signIn("payroll1", "1234");
  ASSERT_FALSE(texts.empty());
  // Box texts must name neither the server's folder nor the db subfolder, yet must still name the
  // file. The log keeps the full path.
  const std::string folder = filesFolder().parent_path().string();
  bool named = false;
  for (const auto& text : texts) {
    EXPECT_EQ(text.find(folder), std::string::npos) << text;
    EXPECT_EQ(text.find("/db/"), std::string::npos) << text;
    named = named || text.find("QuendarDB.db") != std::string::npos;
  }
  EXPECT_TRUE(named) << "the box still says what failed";
  bool logged = false;
  for (const auto& line : logLines("QuendarDB.db"))
    logged = logged || line.find(folder) != std::string::npos;
  EXPECT_TRUE(logged) << "the log keeps the whole message";
}

// Milliseconds are rounded up to whole seconds: 1 gives 1, 1001 gives 2, and 60000 gives 60.
TEST(SignInWaitMessage, SaysTheWholeSecondsToWait) {
  EXPECT_EQ(signInWaitMessage(1), "เข้าระบบไม่สำเร็จหลายครั้ง กรุณารอ 1 วินาทีแล้วลองใหม่");
  EXPECT_EQ(signInWaitMessage(1001), "เข้าระบบไม่สำเร็จหลายครั้ง กรุณารอ 2 วินาทีแล้วลองใหม่");
  EXPECT_EQ(signInWaitMessage(60000), "เข้าระบบไม่สำเร็จหลายครั้ง กรุณารอ 60 วินาทีแล้วลองใหม่");
}

}  // namespace
}  // namespace signin_test
