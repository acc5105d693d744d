// Fifty signed-in sessions of the real application over loopback HTTP, each
// scrolling the register and posting income lines for a bounded time while
// 200 idle and 40 trickling sockets are held open, in two modes: paced (each
// session sends its next event 100 ms after the last answer, as clerks at
// work) and back to back (each sends as soon as it has the answer). Prints the
// event round trip (median, p99, max) and events a second of each, then looks
// up every posted line in the database, where each must be present exactly once.
// In its own mode first: the resident memory each signed-in session with the
// workspace open adds to the process, over 50 and then 200 sessions signed in
// over the same HTTP path (goal: under 2 MiB each).
// Run from the project folder: build/bench/workspace_http_bench [memory|paced|back-to-back]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/connection.h"
#include "data/query.h"
#include "db/demo_database.h"
#include "host/register_classes.h"
#include "http_client.h"
#include "slow_clients.h"
#include "web/application.h"
#include "web/internal/secure_random.h"

namespace {

using web::Json;
using Clock = std::chrono::steady_clock;

constexpr int kSessions = 50;
constexpr auto kRunFor = std::chrono::seconds(10);
constexpr auto kPause = std::chrono::milliseconds(100);
// Bench lines carry amounts from here up, one of its own for every line, so
// that none can be mistaken for a demo line or another session's.
constexpr long kFirstAmount = 1000000;
constexpr long kAmountsEach = 100000;

std::string findId(const Json& node, const std::string& name) {
  if (node.value("name", "") == name) return node["id"];
  if (!node.contains("ch")) return {};
  for (const auto& c : node["ch"]) {
    std::string id = findId(c, name);
    if (!id.empty()) return id;
  }
  return {};
}

const Json* findNode(const Json& node, const std::string& name) {
  if (node.value("name", "") == name) return &node;
  if (!node.contains("ch")) return nullptr;
  for (const auto& c : node["ch"]) {
    if (const Json* found = findNode(c, name)) return found;
  }
  return nullptr;
}

// A start folder like an installation's on the demo database.
std::filesystem::path makeInstallation() {
  const auto start =
      std::filesystem::temp_directory_path() / ("quendar-bench-" + web::randomHex(6));
  const auto files = start / "files";
  std::filesystem::create_directories(files / "etc");
  std::filesystem::create_directories(files / "db");
  std::ofstream(files / "etc" / "zarer.ini")
      << "[SECURITY]\r\nPROVIDER=SQLite\r\nDB_NAME=db/QuendarDB.db\r\n";
  std::ofstream(files / "etc" / "server.json")
      << R"({"connection": {"provider": "SQLite", "database": "db/QuendarDB.db"}})";
  db::createSqliteDatabase(files / "db" / "QuendarDB.db", [](data::Connection& c) {
    db::createSqliteSchema(c);
    db::loadDemoData(c);
  });
  return start;
}

// Resident memory of this process in KiB where the system tells it (Linux);
// -1 elsewhere, and the memory figures are then left out.
long residentKiB() {
  std::ifstream status("/proc/self/status");
  const std::string key = "VmRSS:";
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return -1;
}

// One browser: its connection, its session's headers and the ids it clicks.
struct Browser {
  std::unique_ptr<testhttp::Client> http;
  testhttp::Headers headers;
  int seq = 0;
  std::string registerGrid, navigator, incomeGrid;
  int registerRows = 0;
  std::vector<double> micros;
  // The same round trips by kind: 0 select, 1 insert, 2 post.
  std::vector<double> byKind[3];
  std::vector<long> posted;
  std::string failure;

  Json send(const Json& events, bool init = false) {
    Json body = {{"seq", seq++}, {"events", events}};
    if (init) body["init"] = true;
    const auto t0 = Clock::now();
    auto res = http->Post("/api/event", headers, body.dump(), "application/json");
    const auto t1 = Clock::now();
    if (!res || res->status != 200) {
      failure = res ? "HTTP " + std::to_string(res->status) : "no answer";
      return Json();
    }
    micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    Json answer = Json::parse(res->body);
    if (answer.contains("boxes") && !answer["boxes"].empty()) failure = answer["boxes"].dump();
    return answer;
  }
  static Json event(const std::string& id, const char* name, Json args = Json::object()) {
    return {{"c", id}, {"e", name}, {"a", std::move(args)}};
  }
  static const Json* form(const Json& answer) {
    for (const auto& op : answer["ops"]) {
      if (op.value("op", "") == "form") return &op["node"];
    }
    return nullptr;
  }

  // Opens the page and signs in; behind the trusted proxy the forwarded
  // address names the client.
  bool signIn(int port, const std::string& from) {
    http = std::make_unique<testhttp::Client>("127.0.0.1", port);
    http->set_keep_alive(true);
    auto page = http->Get("/", {{"X-Forwarded-For", from}});
    if (!page) return false;
    auto field = [&](const std::string& name) {
      const std::string marker = "\"" + name + "\":\"";
      const auto at = page->body.find(marker);
      if (at == std::string::npos) return std::string();
      const auto begin = at + marker.size();
      return page->body.substr(begin, page->body.find('"', begin) - begin);
    };
    const std::string setCookie = page->get_header_value("Set-Cookie");
    headers = {{"X-Session", field("key")},
               {"X-Token", field("token")},
               {"Cookie", setCookie.substr(0, setCookie.find(';'))},
               {"X-Forwarded-For", from}};
    const Json opened = send(Json::array(), true);
    const Json* login = form(opened);
    if (!login) return false;
    const Json main =
        send(Json::array({event(findId(*login, "UniEdit1"), "change", {{"text", "payroll1"}}),
                          event(findId(*login, "UniEdit2"), "change", {{"text", "1234"}}),
                          event(findId(*login, "UniButton1"), "click")}));
    const Json* workspace = form(main);
    if (!workspace) return false;
    registerGrid = findId(*workspace, "UniDBGrid1");
    navigator = findId(*workspace, "UniDBNavigator2");
    incomeGrid = findId(*workspace, "UniDBGrid3");
    const Json* grid = findNode(*workspace, "UniDBGrid1");
    if (grid && grid->contains("d")) registerRows = static_cast<int>((*grid)["d"]["rows"].size());
    micros.clear();
    return !registerGrid.empty() && !navigator.empty() && !incomeGrid.empty() && registerRows > 0 &&
           failure.empty();
  }

  // Until the end: select the register's next person, then insert and post
  // one income line with an amount of its own, waiting the pause after each
  // answer.
  void run(int index, Clock::time_point end, Clock::duration pause) {
    const auto wait = [&] {
      if (pause.count() > 0) std::this_thread::sleep_for(pause);
    };
    for (; Clock::now() < end && failure.empty() && nextAmount < kAmountsEach; ++nextAmount) {
      row = (row + 1) % registerRows;
      std::size_t before = micros.size();
      send(Json::array({event(registerGrid, "select", {{"row", row}})}));
      if (!failure.empty()) break;
      byKind[0].insert(byKind[0].end(), micros.begin() + long(before), micros.end());
      wait();
      before = micros.size();
      send(Json::array({event(navigator, "press", {{"button", "insert"}})}));
      if (!failure.empty()) break;
      byKind[1].insert(byKind[1].end(), micros.begin() + long(before), micros.end());
      wait();
      before = micros.size();
      const long amount = kFirstAmount + index * kAmountsEach + nextAmount;
      send(Json::array({event(
          incomeGrid, "post",
          {{"values", {{"lookupLcode", {{"key", "101"}}}, {"money", std::to_string(amount)}}}})}));
      if (!failure.empty()) break;
      byKind[2].insert(byKind[2].end(), micros.begin() + long(before), micros.end());
      posted.push_back(amount);
      wait();
    }
  }
  // Forgets the round trips measured so far, for the next mode's figures.
  void clearTimes() {
    micros.clear();
    for (auto& kind : byKind) kind.clear();
  }
  int row = 0;
  long nextAmount = 0;
};

// Each posted amount's count of stored lines, and the bench lines nobody posted.
std::string checkStored(const std::filesystem::path& database,
                        const std::vector<Browser>& browsers) {
  std::map<long, int> stored;
  data::Connection c;
  c.setProviderName(data::Connection::kSqlite);
  c.setDatabase(database.string());
  c.connect();
  data::Query q(c);
  q.setSql({"select cast(money as integer) as amount from payment where money >= " +
            std::to_string(kFirstAmount) + " and lcode = '101' and montid = '202207'"});
  q.open();
  for (; !q.eof(); q.next()) ++stored[static_cast<long>(q.fieldByName("amount").asInteger())];
  std::size_t missing = 0, repeated = 0, postedCount = 0;
  for (const Browser& b : browsers) {
    for (long amount : b.posted) {
      ++postedCount;
      const auto it = stored.find(amount);
      if (it == stored.end()) {
        ++missing;
        continue;
      }
      if (it->second != 1) ++repeated;
      stored.erase(it);
    }
  }
  if (missing == 0 && repeated == 0 && stored.empty()) {
    return "OK (" + std::to_string(postedCount) + " lines, each stored exactly once)";
  }
  return "MISMATCH: " + std::to_string(missing) + " missing, " + std::to_string(repeated) +
         " stored more than once, " + std::to_string(stored.size()) + " stored but never posted";
}

// Runs every session for the bounded time in one mode and prints its
// figures; false when a session stopped on a failure.
bool runMode(std::vector<Browser>& browsers, const char* name, Clock::duration pause,
             const char* goal) {
  for (Browser& b : browsers) b.clearTimes();
  std::size_t linesBefore = 0;
  for (const Browser& b : browsers) linesBefore += b.posted.size();
  std::vector<std::thread> threads;
  const auto t0 = Clock::now();
  const auto end = t0 + kRunFor;
  for (int i = 0; i < kSessions; ++i) {
    threads.emplace_back(
        [&browsers, i, end, pause] { browsers[static_cast<std::size_t>(i)].run(i, end, pause); });
  }
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();

  std::vector<double> all;
  int failed = 0;
  for (const Browser& b : browsers) {
    all.insert(all.end(), b.micros.begin(), b.micros.end());
    if (!b.failure.empty()) {
      if (failed++ == 0) std::fprintf(stderr, "first failure: %s\n", b.failure.c_str());
    }
  }
  std::sort(all.begin(), all.end());
  auto at = [&](double q) {
    return all.empty() ? 0.0 : all[static_cast<std::size_t>(q * double(all.size() - 1))] / 1000;
  };
  std::size_t lines = 0;
  for (const Browser& b : browsers) lines += b.posted.size();
  std::printf(
      "%s: %d signed-in sessions over loopback HTTP with 200 idle and 40 trickling sockets for "
      "%.1f s, each selecting a register row, then inserting and posting an income line: %zu "
      "events (%.0f a second), %zu lines posted, %d sessions stopped by a failure\n",
      name, kSessions, seconds, all.size(), double(all.size()) / seconds, lines - linesBefore,
      failed);
  std::printf("  event round trip: median %.2f ms, p99 %.2f ms, max %.2f ms (%s)\n", at(0.5),
              at(0.99), all.empty() ? 0.0 : all.back() / 1000, goal);
  const char* kinds[] = {"select a row", "insert", "post a line"};
  for (int kind = 0; kind < 3; ++kind) {
    std::vector<double> some;
    for (const Browser& b : browsers)
      some.insert(some.end(), b.byKind[kind].begin(), b.byKind[kind].end());
    std::sort(some.begin(), some.end());
    if (some.empty()) continue;
    std::printf("    %s: median %.2f ms, p99 %.2f ms\n", kinds[kind], some[some.size() / 2] / 1000,
                some[static_cast<std::size_t>(0.99 * double(some.size() - 1))] / 1000);
  }
  std::fflush(stdout);
  return failed == 0;
}

// An application of its own, on a fresh start folder, listening on loopback
// behind itself as the trusted proxy.
struct RunningApplication {
  explicit RunningApplication(const std::filesystem::path& start)
      : app(applicationClasses(), start / "quendar-salary") {
    app.serverModule().settings.port = 0;
    app.serverModule().settings.bindAddress = "127.0.0.1";
    app.serverModule().settings.trustedProxy = "127.0.0.1";
    port = app.start();
  }
  web::Application app;
  int port = 0;
};

// Signs sessions in up to each count in turn and prints the resident memory
// each one added. The browsers' side lives in this process too: it holds a
// socket and the ids it clicks, a few KiB of the figure.
bool benchMemory(const std::filesystem::path& start) {
  RunningApplication running(start);
  std::vector<Browser> browsers;
  browsers.reserve(201);
  auto signInOne = [&] {
    const int i = static_cast<int>(browsers.size());
    browsers.emplace_back();
    const std::string from = "10.3." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
    if (browsers.back().signIn(running.port, from)) return true;
    std::fprintf(stderr, "session %d: sign-in failed %s\n", i, browsers.back().failure.c_str());
    return false;
  };
  // One session first, so that what the process holds once (the classes'
  // first use, the pools of the server and the database) is not counted.
  if (!signInOne()) return false;
  const long before = residentKiB();
  if (before < 0) {
    std::printf("memory: this system does not tell a process its resident memory\n");
    return true;
  }
  for (const int count : {50, 200}) {
    while (static_cast<int>(browsers.size()) < count + 1) {
      if (!signInOne()) return false;
    }
    const double each = double(residentKiB() - before) / count;
    std::printf(
        "memory: %d signed-in sessions with the workspace open over loopback HTTP: %.0f KiB "
        "resident each (%.2f MiB; goal: under 2 MiB)\n",
        count, each, each / 1024);
    std::fflush(stdout);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  if (!only.empty() && only != "memory" && only != "paced" && only != "back-to-back") {
    std::fprintf(stderr, "usage: workspace_http_bench [memory|paced|back-to-back]\n");
    return 2;
  }
  int status = 0;
  // Runs first, in an application of its own: memory a later mode frees
  // would be reused without showing.
  if (only.empty() || only == "memory") {
    const auto start = makeInstallation();
    if (!benchMemory(start)) status = 1;
    std::error_code ignored;
    std::filesystem::remove_all(start, ignored);
    if (only == "memory") return status;
  }
  const auto start = makeInstallation();
  const auto database = start / "files" / "db" / "QuendarDB.db";
  {
    RunningApplication running(start);
    const int port = running.port;

    std::vector<Browser> browsers(kSessions);
    for (int i = 0; i < kSessions; ++i) {
      Browser& b = browsers[static_cast<std::size_t>(i)];
      if (!b.signIn(port, "10.2.0." + std::to_string(i + 1))) {
        std::fprintf(stderr, "session %d: sign-in failed %s\n", i, b.failure.c_str());
        return 1;
      }
    }

    bench::SlowClients slow(port, 200, 40);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    struct Mode {
      const char* name;
      Clock::duration pause;
      const char* goal;
    };
    const Mode modes[] = {{"paced", kPause, "paced goal: p99 under 10 ms"},
                          {"back-to-back", Clock::duration::zero(),
                           "back-to-back goal: at least 1,500 events a second, p99 under 50 ms"}};
    for (const Mode& mode : modes) {
      if (!only.empty() && only != mode.name) continue;
      if (!runMode(browsers, mode.name, mode.pause, mode.goal)) status = 1;
    }
    const std::string check = checkStored(database, browsers);
    std::printf("posted lines afterwards: %s\n", check.c_str());
    if (check.rfind("OK", 0) != 0) status = 1;
  }
  std::error_code ignored;
  std::filesystem::remove_all(start, ignored);
  return status;
}
