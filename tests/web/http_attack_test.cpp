// The HTTP server under attack on an ephemeral loopback port: hostile
// bodies, oversized heads, slow and idle clients, floods of pages. Every
// wait is bounded; the bounds only prove that nothing is stuck.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <fstream>
#include <regex>
#include <thread>

#include "http_client.h"
#include "test_forms.h"
#include "web/http/event_batch.h"
#include "web/internal/secure_random.h"
#include "web/testing/test_client.h"

namespace {

using web::Json;
using Clock = std::chrono::steady_clock;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

struct Page {
  std::string key, token, cookie;
  testhttp::Headers headers() const {
    return {{"X-Session", key}, {"X-Token", token}, {"Cookie", cookie}};
  }
};

// Resident memory of this process in KiB; -1 where the system does not say.
long residentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// A connection from a chosen loopback address (all of 127/8 is this host),
// so that many sockets need not count against one address.
tcp::socket rawSocket(asio::io_context& io, int port, const std::string& from) {
  tcp::socket s(io);
  s.open(tcp::v4());
  s.bind(tcp::endpoint(asio::ip::make_address(from), 0));
  s.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
  return s;
}

// Whether the server closes the socket within the time (reads until EOF).
bool closedWithin(tcp::socket& s, std::chrono::milliseconds limit) {
  s.non_blocking(true);
  const auto end = Clock::now() + limit;
  char buffer[4096];
  while (Clock::now() < end) {
    boost::system::error_code ec;
    s.read_some(asio::buffer(buffer), ec);
    if (ec == asio::error::would_block) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else if (ec) {
      return true;
    }
  }
  return false;
}

class HttpAttack : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder / "files"); }
  void TearDown() override {
    app.reset();
    std::filesystem::remove_all(folder);
  }

  void start() {
    app = std::make_unique<web::testing::TestApp>(testforms::registry(), folder);
    auto& s = app->server().settings;
    // Port 0 lets the system pick a free ephemeral port. start() returns the port actually bound,
    // and the client is built on it afterwards. Some tests change app->server().settings only
    // after start() has returned.
    s.port = 0;
    s.bindAddress = "127.0.0.1";
    port = app->app().start();
    http = std::make_unique<testhttp::Client>("127.0.0.1", port);
    // Every request from this client is bounded by five seconds, so a stuck server fails the test
    // instead of hanging it.
    http->set_timeout(std::chrono::seconds(5));
  }

  // A new page, through the trusted proxy for a client when one is named.
  Page open(const std::string& forwardedFor = {}) {
    testhttp::Headers headers;
    if (!forwardedFor.empty()) headers.emplace("X-Forwarded-For", forwardedFor);
    auto res = http->Get("/", headers);
    EXPECT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    Page p;
    std::smatch m;
    // The key and token are the first hex runs after "key" and "token" in the page body, key
    // first. If the search fails, the EXPECT only records it and m[1] and m[2] give empty strings,
    // so a refused page yields an empty key, as checked further down.
    EXPECT_TRUE(std::regex_search(
        res->body, m, std::regex("\"key\":\"([0-9a-f]+)\".*\"token\":\"([0-9a-f]+)\"")));
    p.key = m[1];
    p.token = m[2];
    const std::string setCookie = res->get_header_value("Set-Cookie");
    // Keeps only the cookie's name=value before the first ';' and drops its attributes. With no
    // ';', find gives npos and the whole header is kept.
    p.cookie = setCookie.substr(0, setCookie.find(';'));
    return p;
  }

  testhttp::Result postRaw(const Page& p, const std::string& body) {
    return http->Post("/api/event", p.headers(), body, "application/json");
  }

  // The login form's component ids by name, from a first request.
  std::map<std::string, std::string> loginIds(const Page& p) {
    // A first batch with seq 0, init true and no events. The reply carries a "form" op whose node
    // children map each name to an id.
    auto res = postRaw(p, R"({"seq":0,"init":true,"events":[]})");
    EXPECT_EQ(res->status, 200);
    std::map<std::string, std::string> ids;
    const Json answer = Json::parse(res->body);
    for (const auto& op : answer["ops"]) {
      if (op["op"] != "form") continue;
      // A name that appears again overwrites the earlier id.
      for (const auto& c : op["node"]["ch"]) ids[c["name"]] = c["id"];
    }
    EXPECT_TRUE(ids.count("NameEdit")) << res->body.substr(0, 300);
    return ids;
  }

  // Signs the page's session in through the test login form.
  void signIn(const Page& p) {
    const auto ids = loginIds(p);
    auto res = postRaw(p, R"({"seq":1,"events":[{"c":")" + ids.at("NameEdit") +
                              R"(","e":"change","a":{"text":"A"}},{"c":")" + ids.at("OkButton") +
                              R"(","e":"click","a":{}}]})");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    // Sign-in is checked in the session table, not in the reply.
    ASSERT_TRUE(app->app().sessions().find(p.key)->signedIn());
  }

  // Whether the page's session still answers its events.
  bool answers(const Page& p) {
    auto res = postRaw(p, R"({"seq":99,"events":[]})");
    // A reply of 200 that has no "ended" member counts as a live session. The same seq 99 is sent
    // every time this is called.
    return res && res->status == 200 && !Json::parse(res->body).contains("ended");
  }

  // A random suffix keeps separate runs from sharing a folder.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quendar-attack-" + web::randomHex(4));
  std::unique_ptr<web::testing::TestApp> app;
  std::unique_ptr<testhttp::Client> http;
  int port = 0;
};

TEST_F(HttpAttack, AnEventNestedTooDeepIsRefusedAndTheServerLives) {
  start();
  const Page p = open();
  const auto ids = loginIds(p);
  // The value is 100000 '[' followed by 100000 ']', nested 100000 deep. The follow-up with seq 2
  // shows that both the process and the session survived the refusal.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  auto res = postRaw(p, R"({"seq":1,"events":[{"c":")" + ids.at("NameEdit") +
                            R"(","e":"change","a":{"text":)" + deep + "}}]}");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 400);
  auto next = postRaw(p, R"({"seq":2,"events":[]})");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->status, 200);
}

TEST_F(HttpAttack, MalformedBatchesAreRefusedWithNothingRun) {
  start();
  const Page p = open();
  const auto ids = loginIds(p);
  // Each body carries a cancel that would end the session if anything ran.
  const std::string cancel = R"({"c":")" + ids.at("CancelButton") + R"(","e":"click","a":{}})";
  // A value of arrays nested that deep.
  auto nested = [](int depth) { return std::string(depth, '[') + "1" + std::string(depth, ']'); };
  std::string many;
  // The loop runs kMaxEventsPerBatch+1 times, one event past the limit. pop_back then removes the
  // trailing comma.
  for (std::size_t i = 0; i <= web::kMaxEventsPerBatch; ++i) many += cancel + ",";
  many.pop_back();
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"not JSON", "{\"seq\":1,"},
      {"a list, not an object", "[" + cancel + "]"},
      {"seq missing", R"({"events":[)" + cancel + "]}"},
      {"seq as text", R"({"seq":"abc","events":[)" + cancel + "]}"},
      {"seq out of range", R"({"seq":1e300,"events":[)" + cancel + "]}"},
      {"seq beyond exact integers", R"({"seq":9007199254740993,"events":[)" + cancel + "]}"},
      {"seq negative", R"({"seq":-2,"events":[)" + cancel + "]}"},
      {"seq with a fraction", R"({"seq":1.5,"events":[)" + cancel + "]}"},
      {"init as text", R"({"seq":1,"init":"yes","events":[)" + cancel + "]}"},
      {"events missing", R"({"seq":1})"},
      {"events not a list", R"({"seq":1,"events":)" + cancel + "}"},
      {"an event not an object", R"({"seq":1,"events":[)" + cancel + ",5]}"},
      {"component id a number", R"({"seq":1,"events":[)" + cancel + R"(,{"c":5,"e":"click"}]})"},
      {"event name missing", R"({"seq":1,"events":[)" + cancel + R"(,{"c":"x"}]})"},
      {"arguments a list", R"({"seq":1,"events":[)" + cancel + R"(,{"c":"x","e":"y","a":[]}]})"},
      {"arguments 33 deep", R"({"seq":1,"events":[)" + cancel + R"(,{"c":"x","e":"y","a":{"v":)" +
                                nested(web::kMaxArgumentDepth) + "}}]}"},
      {"65 events", R"({"seq":1,"events":[)" + many + "]}"},
  };
  for (const auto& c : cases) {
    auto res = postRaw(p, c.body);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, 400) << c.what;
  }
  EXPECT_EQ(app->app().sessions().size(), 1u) << "no refused batch ran its cancel";

  // At the limits a batch runs: 32 deep arguments, 64 events.
  std::string sixtyFour;
  for (std::size_t i = 0; i < web::kMaxEventsPerBatch; ++i) {
    sixtyFour += R"({"c":")" + ids.at("NameEdit") + R"(","e":"change","a":{"v":)" +
                 nested(web::kMaxArgumentDepth - 1) + R"(,"text":"A"}},)";
  }
  sixtyFour.pop_back();
  // 9007199254740991 is 2^53−1, the largest exact integer, and is accepted. The 9007199254740993
  // case above is one past it and is refused. The arguments here are kMaxArgumentDepth−1 arrays
  // plus the "a" object, so they sit exactly at the limit.
  auto res = postRaw(p, R"({"seq":9007199254740991,"events":[)" + sixtyFour + "]}");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
}

TEST_F(HttpAttack, AWrongArgumentTypeEndsOnlyItsEventAndTheBatchIsKept) {
  start();
  const Page p = open();
  const auto ids = loginIds(p);
  // The first event sends a string where "box" expects another type. The reply must hold one error
  // box, and its first op must be "close", which shows that the login events after the faulty one
  // still ran.
  const std::string body = R"({"seq":1,"events":[{"c":"box","e":"answer","a":{"box":"one"}},)"
                           R"({"c":")" +
                           ids.at("NameEdit") + R"(","e":"change","a":{"text":"A"}},{"c":")" +
                           ids.at("OkButton") + R"(","e":"click","a":{}}]})";
  auto first = postRaw(p, body);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->status, 200);
  const Json answer = Json::parse(first->body);
  ASSERT_EQ(answer["boxes"].size(), 1u);
  EXPECT_EQ(answer["boxes"][0]["type"], "error");
  EXPECT_EQ(answer["ops"][0]["op"], "close") << "the events after the faulty one ran";
  // The browser's retry of the same batch gets the same answer; nothing runs twice.
  auto retry = postRaw(p, body);
  ASSERT_TRUE(retry);
  // The reply to a repeated seq must match byte for byte.
  EXPECT_EQ(retry->body, first->body);
}

TEST_F(HttpAttack, CompressedBodiesAreRefusedUnread) {
  start();
  const Page p = open();
  loginIds(p);
  // 256 MiB of zeros in about 256 KiB of gzip.
  std::string bomb;
  z_stream z{};
  // windowBits 31 (15 plus 16) makes zlib write a gzip wrapper. Level 9 gives the smallest output.
  ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<unsigned char> zeros(1 << 20), out(1 << 16);
  // Feeds 256 chunks of 1 MiB of zeros and finishes on the last one. The inner loop drains output
  // for as long as deflate fills the whole 64 KiB buffer.
  for (int chunk = 0; chunk < 256; ++chunk) {
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(zeros.size());
    const int flush = chunk == 255 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      bomb.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  const long before = residentKiB();
  testhttp::Headers headers = p.headers();
  headers.emplace("Content-Encoding", "gzip");
  auto res = http->Post("/api/event", headers, bomb, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 415);
  // Growth must stay below 16 MiB (16×1024 KiB), which shows the body was not inflated. The check
  // is skipped when /proc gave -1.
  if (before > 0) {
    EXPECT_LT(residentKiB() - before, 16 * 1024);
  }
  EXPECT_EQ(postRaw(p, R"({"seq":5,"events":[]})")->status, 200);
}

TEST_F(HttpAttack, OversizedRequestHeadsAreRefused) {
  start();
  testhttp::Headers many;
  // Both 1000 small headers and two 40 KiB values must get 431. The bare GET at the end shows the
  // server still serves afterwards.
  for (int i = 0; i < 1000; ++i) many.emplace("X-Filler-" + std::to_string(i), "x");
  auto res = http->Get("/app/app.js", many);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 431);
  auto large = http->Get("/app/app.js", {{"X-Filler-A", std::string(40 * 1024, 'x')},
                                         {"X-Filler-B", std::string(40 * 1024, 'x')}});
  ASSERT_TRUE(large);
  EXPECT_EQ(large->status, 431);
  EXPECT_EQ(http->Get("/app/app.js")->status, 200);
}

TEST_F(HttpAttack, IdleAndTricklingClientsDoNotStallOthers) {
  start();
  asio::io_context io;
  std::vector<tcp::socket> idle;
  for (int i = 0; i < 200; ++i)
    idle.push_back(rawSocket(io, port, "127.0.0." + std::to_string(3 + i / 50)));
  std::vector<tcp::socket> trickling;
  for (int i = 0; i < 40; ++i) {
    trickling.push_back(rawSocket(io, port, "127.0.0.2"));
    asio::write(trickling.back(), asio::buffer(std::string("GET / HTTP/1.1\r\n")));
  }
  std::atomic<bool> done{false};
  // Every 100 ms, each trickling socket gets one more header line, for at most 100 rounds. No
  // blank line is ever sent, so no head completes. Write errors are ignored because the server may
  // close these sockets.
  std::thread trickle([&] {
    for (int round = 0; !done && round < 100; ++round) {
      for (auto& s : trickling) {
        boost::system::error_code ignored;
        asio::write(s, asio::buffer(std::string("X-Slow: 1\r\n")), ignored);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  for (int i = 0; i < 5; ++i) {
    const auto t0 = Clock::now();
    auto res = http->Get("/app/app.js");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_LT(Clock::now() - t0, std::chrono::seconds(2));
  }
  // The trickle thread is stopped and joined before stop() is called, so no write races the
  // shutdown.
  done = true;
  trickle.join();
  // Stopping does not wait for any of them.
  const auto t0 = Clock::now();
  app->app().stop();
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(3));
}

TEST_F(HttpAttack, OnePeerAddressHoldsAtMost64Connections) {
  start();
  asio::io_context io;
  std::vector<tcp::socket> held;
  for (int i = 0; i < 64; ++i) held.push_back(rawSocket(io, port, "127.0.0.9"));
  tcp::socket extra = rawSocket(io, port, "127.0.0.9");
  EXPECT_TRUE(closedWithin(extra, std::chrono::seconds(2)));
  EXPECT_FALSE(closedWithin(held.front(), std::chrono::milliseconds(200)));
  EXPECT_EQ(http->Get("/app/app.js")->status, 200) << "other addresses are served";
}

TEST_F(HttpAttack, AnonymousPagesFromOneAddressAreCapped) {
  start();
  std::string firstKey;
  for (int i = 0; i < 100; ++i) {
    const Page p = open();
    if (i == 0) firstKey = p.key;
  }
  EXPECT_EQ(app->app().sessions().size(), 20u);
  EXPECT_EQ(app->app().sessions().find(firstKey), nullptr) << "the oldest went first";
}

TEST_F(HttpAttack, SignedInSessionsDoNotCountAgainstTheAnonymousCap) {
  start();
  const Page p = open();
  const auto ids = loginIds(p);
  auto res = postRaw(p, R"({"seq":1,"events":[{"c":")" + ids.at("NameEdit") +
                            R"(","e":"change","a":{"text":"A"}},{"c":")" + ids.at("OkButton") +
                            R"(","e":"click","a":{}}]})");
  ASSERT_EQ(res->status, 200);
  for (int i = 0; i < 40; ++i) open();
  EXPECT_NE(app->app().sessions().find(p.key), nullptr);
  // The signed-in session plus 20 anonymous ones gives 21 after 40 more opens.
  EXPECT_EQ(app->app().sessions().size(), 21u);
}

TEST_F(HttpAttack, PagesFromManyAddressesEndTheOldestAnonymousSessionsNeverASignedInOne) {
  start();
  auto& s = app->server().settings;
  // With the loopback client as the trusted proxy, X-Forwarded-For gives each page a distinct
  // address.
  s.trustedProxy = "127.0.0.1";
  s.maxSessions = 12;
  s.maxAnonymousSessions = 8;
  const Page worker = open();
  signIn(worker);
  // One page per address: the per-address cap never holds them back.
  std::vector<Page> pages;
  for (int i = 1; i <= 30; ++i) {
    pages.push_back(open("198.51.100." + std::to_string(i)));
    ASSERT_FALSE(pages.back().key.empty()) << "page " << i << " was refused";
  }
  EXPECT_EQ(app->app().sessions().size(), 9u) << "the signed-in one and the budget's eight";
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // With eight anonymous places, only the last eight of 30 pages survive. Those are indices 22
    // to 29, since 30−8 is 22.
    EXPECT_EQ(app->app().sessions().find(pages[i].key) != nullptr, i >= 22) << "page " << i;
  }
  EXPECT_TRUE(answers(worker));
  EXPECT_TRUE(answers(pages.back()));
  EXPECT_FALSE(answers(pages.front())) << "ended for a newcomer";
}

TEST_F(HttpAttack, ANewPageIsRefusedOnlyWhenSignedInSessionsFillTheTable) {
  start();
  app->server().settings.maxSessions = 3;
  const Page first = open();
  const Page second = open();
  signIn(first);
  signIn(second);
  const Page anonymous = open();
  // The table is full: the newcomer takes the anonymous session's place.
  const Page newcomer = open();
  EXPECT_EQ(app->app().sessions().find(anonymous.key), nullptr);
  signIn(newcomer);
  // Once all three sessions are signed in, nothing can be evicted. The next page gets 503 with
  // Retry-After 60, and the table stays at 3.
  auto refused = http->Get("/");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_EQ(refused->get_header_value("Retry-After"), "60");
  EXPECT_EQ(app->app().sessions().size(), 3u);
  for (const Page* p : {&first, &second, &newcomer}) EXPECT_TRUE(answers(*p));
}

TEST_F(HttpAttack, ParallelPagesNeverPassTheSessionCap) {
  start();
  // Below the anonymous cap, so that only the session cap holds them back.
  app->server().settings.maxSessions = 10;
  std::vector<std::thread> threads;
  // Six threads make five GETs each, 30 requests in all. Each thread uses its own Client, and the
  // table must end at exactly 10.
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([this] {
      testhttp::Client c("127.0.0.1", port);
      for (int i = 0; i < 5; ++i) c.Get("/");
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(app->app().sessions().size(), 10u);
}

}  // namespace
