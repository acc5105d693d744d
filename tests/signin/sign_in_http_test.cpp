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

constexpr const char* kNotFound = "ไม่พบผู้ใช้งานหรือรหัสผ่านไม่ถูกต้อง";

// One browser page: its session and the login form's component ids.
class Browser {
 public:
  Browser(int port, std::string forwardedFor = {}) : http_("127.0.0.1", port) {
    http_.set_timeout(std::chrono::seconds(10));
    if (!forwardedFor.empty()) extra_.emplace("X-Forwarded-For", forwardedFor);
    auto page = http_.Get("/", extra_);
    EXPECT_TRUE(page && page->status == 200);
    key = field(page->body, "key");
    token_ = field(page->body, "token");
    const std::string setCookie = page->get_header_value("Set-Cookie");
    cookie_ = setCookie.substr(0, setCookie.find(';'));
    const Json first = send(Json::array(), true);
    collect(first["ops"][1]["node"]);
  }

  testhttp::Result post(const std::string& body) {
    testhttp::Headers headers = extra_;
    headers.emplace("X-Session", key);
    headers.emplace("X-Token", token_);
    headers.emplace("Cookie", cookie_);
    return http_.Post("/api/event", headers, body, "application/json");
  }

  Json send(const Json& events, bool init = false) {
    auto res = post(Json({{"seq", ++seq_}, {"init", init}, {"events", events}}).dump());
    EXPECT_TRUE(res && res->status == 200);
    return res ? Json::parse(res->body) : Json();
  }

  static Json event(const std::string& id, const char* name, Json args = Json::object()) {
    return {{"c", id}, {"e", name}, {"a", std::move(args)}};
  }

  // Types both fields and presses OK; returns the texts of the boxes shown.
  std::vector<std::string> signIn(const std::string& login, const std::string& password) {
    const Json answer = send({event(id("UniEdit1"), "change", {{"text", login}}),
                              event(id("UniEdit2"), "change", {{"text", password}}),
                              event(id("UniButton1"), "click")});
    last = answer;
    std::vector<std::string> texts;
    for (const auto& box : answer["boxes"]) texts.push_back(box["text"]);
    return texts;
  }

  bool signedIn() const {
    for (const auto& op : last["ops"]) {
      if (op["op"] == "form" && op["node"]["name"] == "MainForm") return true;
    }
    return false;
  }

  const std::string& id(const std::string& name) const { return ids_.at(name); }

  std::string key;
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
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(guesser.signIn("payroll1", "guess-" + std::to_string(i)),
              std::vector<std::string>{kNotFound});
  }
  // Refused at once, even with the right password, and the refusal says
  // nothing about the password.
  const auto refused = guesser.signIn("payroll1", "1234");
  ASSERT_EQ(refused.size(), 1u);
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
  for (int i = 0; i < 10000; ++i) {
    events.push_back(Browser::event(guesser.id("UniEdit2"), "change",
                                    {{"text", std::to_string(1000 + i % 9000)}}));
    events.push_back(Browser::event(guesser.id("UniButton1"), "click"));
  }
  auto res = guesser.post(Json({{"seq", 50}, {"events", events}}).dump());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  EXPECT_TRUE(logLines("Sign-in").empty()) << "no guess ran";
}

TEST_F(SignInOverHttp, TheIpv4TrustedProxyIsHonouredAndItsClientsKeepOffTheSettingsPage) {
  const int port = start();
  Browser outside(port, "198.51.100.7");
  EXPECT_EQ(app().app().sessions().find(outside.key)->identity().clientAddress, "198.51.100.7");
  outside.send(
      Json::array({Browser::event(outside.id("UniLoginForm1"), "keydown", {{"key", 120}})}));
  EXPECT_EQ(app().app().sessions().find(outside.key)->forms().size(), 1u);
  auto& form =
      dynamic_cast<TUniLoginForm1&>(*app().app().sessions().find(outside.key)->forms().front());
  EXPECT_FALSE(form.UniTabSheet3->tabVisible()) << "a forwarded client is not this host";

  // The proxy's host itself, without a forwarded address, is this host.
  Browser local(port);
  EXPECT_EQ(app().app().sessions().find(local.key)->identity().clientAddress, "127.0.0.1");
  local.send(Json::array({Browser::event(local.id("UniLoginForm1"), "keydown", {{"key", 120}})}));
  auto& localForm =
      dynamic_cast<TUniLoginForm1&>(*app().app().sessions().find(local.key)->forms().front());
  EXPECT_TRUE(localForm.UniTabSheet3->tabVisible());
}

TEST_F(SignInOverHttp, ADatabaseErrorBeforeSignInNamesNoFolderOfTheServer) {
  writeSettings(
      "[SECURITY]\r\nPROVIDER=SQLite\r\nDB_SERVER=dbhost\r\nDB_NAME=db/nowhere/QuendarDB.db\r\n"
      "USERNAME=payroll\r\nPASSWORD=x\r\nDB_PORT=1433\r\n");
  const int port = start();
  Browser visitor(port);
  const auto texts = visitor.signIn("payroll1", "1234");
  ASSERT_FALSE(texts.empty());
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

TEST(SignInWaitMessage, SaysTheWholeSecondsToWait) {
  EXPECT_EQ(signInWaitMessage(1), "เข้าระบบไม่สำเร็จหลายครั้ง กรุณารอ 1 วินาทีแล้วลองใหม่");
  EXPECT_EQ(signInWaitMessage(1001), "เข้าระบบไม่สำเร็จหลายครั้ง กรุณารอ 2 วินาทีแล้วลองใหม่");
  EXPECT_EQ(signInWaitMessage(60000), "เข้าระบบไม่สำเร็จหลายครั้ง กรุณารอ 60 วินาทีแล้วลองใหม่");
}

}  // namespace
}  // namespace signin_test
