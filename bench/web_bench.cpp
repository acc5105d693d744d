// Web layer figures: the round-trip time of one event over loopback HTTP, the
// same for 50 signed-in sessions at once while idle and trickling sockets are
// held open, the memory of idle and of signed-in sessions, and a large grid.
// Prints the figures.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "data/connection.h"
#include "data/query.h"
#include "http_client.h"
#include "slow_clients.h"
#include "test_forms.h"
#include "web/application.h"
#include "web/db_grid.h"
#include "web/internal/secure_random.h"
#include "web/internal/session_table.h"

namespace {

using web::Json;
using Clock = std::chrono::steady_clock;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Resident memory of this process in KiB, where the system tells it.
long residentKiB() {
  // The status file exists on Linux; where it cannot be read, no VmRSS line is found and -1 is
  // returned.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // rfind at position 0 tests for a prefix. stol skips the spaces after "VmRSS:" and stops at "
    // kB", so "VmRSS:   10240 kB" gives 10240.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The session key, token and cookie that each later request must carry.
struct Opened {
  std::string key, token, cookie;
};

// Opens a page and runs its first request; behind the trusted proxy the
// forwarded address names the client (an anonymous client address may hold
// only a few pages).
Opened openSession(testhttp::Client& http, const std::string& forwardedFor = {}) {
  testhttp::Headers extra;
  if (!forwardedFor.empty()) extra.emplace("X-Forwarded-For", forwardedFor);
  // The page embeds the session's key and token in JSON within its body.
  auto page = http.Get("/", extra);
  std::smatch m;
  // Captures the lowercase hex key and token, with the key expected before the token; when there
  // is no match, both captures are empty.
  std::regex_search(page->body, m,
                    std::regex("\"key\":\"([0-9a-f]+)\".*\"token\":\"([0-9a-f]+)\""));
  const std::string setCookie = page->get_header_value("Set-Cookie");
  // Keeps only the part of Set-Cookie before its first ';': "sid=ab; Path=/" becomes "sid=ab".
  Opened o{m[1], m[2], setCookie.substr(0, setCookie.find(';'))};
  // The first event, seq 0 with init and no events, runs the page's first request; its reply is
  // not read.
  Json body = {{"seq", 0}, {"init", true}, {"events", Json::array()}};
  extra.emplace("X-Session", o.key);
  extra.emplace("X-Token", o.token);
  extra.emplace("Cookie", o.cookie);
  http.Post("/api/event", extra, body.dump(), "application/json");
  return o;
}

// Searches the component tree depth first and returns the id of the first node with that name, or
// an empty string.
std::string findId(const Json& node, const std::string& name) {
  if (node["name"] == name) return node["id"];
  for (const auto& c : node["ch"]) {
    std::string id = findId(c, name);
    if (!id.empty()) return id;
  }
  return {};
}

// Gives the register database path to RegisterForm, which is constructed with no arguments; it is
// set before the form is registered.
std::string gRegisterDb;

// A register-like grid of six columns over every row of a table.
class RegisterForm : public web::Form {
 public:
  RegisterForm() : web::Form("RegisterForm") {
    connection.setProviderName(data::Connection::kSqlite);
    connection.setDatabase(gRegisterDb);
    query = std::make_unique<data::Query>(connection);
    query->setSql(
        {"select code, name, stname, pname, DEPNAME, idcard, salary from persons order by code"});
    source.setDataset(query.get());
    grid = add<web::DBGrid>("UniDBGrid1");
    grid->setDataSource(&source);
    for (const char* f : {"code", "name", "stname", "pname", "DEPNAME", "idcard", "salary"}) {
      grid->addColumn(f, f, 100);
    }
    // The query opens when the form is created, not in the constructor.
    OnCreate = [this](web::Component*) { query->open(); };
  }
  data::Connection connection;
  std::unique_ptr<data::Query> query;
  data::DataSource source;
  web::DBGrid* grid;
};

// Times sending a 5,000-row grid: the first full render, a row selection
// (only the current row travels) and a refresh (all rows travel again).
void gridFigures(const std::filesystem::path& folder) {
  gRegisterDb = (folder / "register.db").string();
  {
    data::Connection c;
    c.setProviderName(data::Connection::kSqlite);
    c.setDatabase(gRegisterDb);
    // The recursive CTE counts i from 1 to 5,000, making one person per i: i = 7 gives code
    // '000007', a 13-digit idcard and salary 15007.25.
    c.executeScript(
        "create table persons (code nvarchar(6), name nvarchar(50), stname nvarchar(50),"
        " pname nvarchar(50), DEPNAME nvarchar(50), idcard nvarchar(13), salary money);"
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 5000)"
        " insert into persons select printf('%06d', i), 'นายทดสอบ ระบบเงินเดือน ' || i,"
        " 'ปฏิบัติงาน', 'พนักงานจ้าง', 'กองคลัง', printf('%013d', i), 15000.25 + i from n;");
  }
  web::Registry registry;
  registry.registerForm<RegisterForm>();
  web::ServerModule server;
  server.firstInit(folder / "grid-bench");
  // Drives a session directly, with no HTTP, so these timings leave the network out.
  web::Session session(registry, server, {"0000000000000000", "s", "t", "127.0.0.1"});
  // Runs one step and returns how long it took in milliseconds.
  auto time = [](auto&& step) {
    const auto t0 = Clock::now();
    step();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  std::string first;
  const double open = time([&] { first = session.handle({{"seq", 1}, {"init", true}}).dump(); });
  // Takes the grid's id as the first child of the form node carried in the reply's second op.
  const std::string gridId = web::Json::parse(first)["ops"][1]["node"]["ch"][0]["id"];
  std::string select;
  // Selects row 2,500 of the 5,000, in the middle of the grid.
  const double move = time([&] {
    select = session
                 .handle({{"seq", 2},
                          {"events", {{{"c", gridId}, {"e", "select"}, {"a", {{"row", 2500}}}}}}})
                 .dump();
  });
  // The register form is the session's last form; the reference cast throws if it is of another
  // type.
  auto& form = dynamic_cast<RegisterForm&>(*session.forms().back());
  std::string again;
  const double refresh = time([&] {
    // Makes this session current while the query refreshes.
    web::CurrentSession scope(&session);
    form.query->refresh();
    // An update with no events, which carries the refreshed rows.
    again = session.handle({{"seq", 3}}).dump();
  });
  std::cout << "5,000-row grid: open and first render " << open << " ms (" << first.size() / 1024
            << " KiB); select a row " << move << " ms (" << select.size() << " bytes); refresh "
            << refresh << " ms (" << again.size() / 1024 << " KiB)\n";
}

// Event round trips of many signed-in sessions at once while idle and
// trickling sockets are held open, and the memory a signed-in session holds.
void loadFigures(const std::filesystem::path& folder) {
  // 50 sessions of 200 clicks each make 10,000 timed clicks.
  constexpr int kSessions = 50;
  constexpr int kClicksEach = 200;
  web::Application app(testforms::registry(), folder / "load");
  // Port 0 lets the system choose a free port, which start returns.
  app.serverModule().settings.port = 0;
  app.serverModule().settings.bindAddress = "127.0.0.1";
  app.serverModule().settings.trustedProxy = "127.0.0.1";
  const int port = app.start();

  struct Worker {
    std::unique_ptr<testhttp::Client> http;
    testhttp::Headers headers;
    std::string button;
  };
  std::vector<Worker> workers(kSessions);
  // Memory is read before the sessions open and again after they have signed in, so the difference
  // is what 50 signed-in sessions hold.
  const long before = residentKiB();
  for (int i = 0; i < kSessions; ++i) {
    Worker& w = workers[static_cast<std::size_t>(i)];
    w.http = std::make_unique<testhttp::Client>("127.0.0.1", port);
    w.http->set_keep_alive(true);
    const std::string from = "10.1.0." + std::to_string(i + 1);
    Opened o = openSession(*w.http, from);
    w.headers = {{"X-Session", o.key},
                 {"X-Token", o.token},
                 {"Cookie", o.cookie},
                 {"X-Forwarded-For", from}};
    // The login form's node is the second op of the init reply.
    Json login =
        Json::parse(w.http
                        ->Post("/api/event", w.headers,
                               Json({{"seq", 1}, {"init", true}, {"events", Json::array()}}).dump(),
                               "application/json")
                        ->body)["ops"][1]["node"];
    // Types the name and clicks OK in one event batch.
    Json signIn = {{"seq", 2},
                   {"events",
                    {{{"c", findId(login, "NameEdit")}, {"e", "change"}, {"a", {{"text", "user"}}}},
                     {{"c", findId(login, "OkButton")}, {"e", "click"}, {"a", Json::object()}}}}};
    Json main =
        Json::parse(w.http->Post("/api/event", w.headers, signIn.dump(), "application/json")->body);
    // Finds the Aborts button in the form that the sign-in opened; each worker clicks it later.
    for (const auto& op : main["ops"]) {
      if (op["op"] == "form") w.button = findId(op["node"], "Aborts");
    }
  }
  const long after = residentKiB();

  // 200 idle and 40 trickling sockets; the sleep gives them time to settle before timing starts.
  bench::SlowClients slow(port, 200, 40);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Each thread fills only its own vector, so no lock is needed; the vectors are merged after the
  // joins.
  std::vector<std::vector<double>> samples(kSessions);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  const auto t0 = Clock::now();
  for (int i = 0; i < kSessions; ++i) {
    threads.emplace_back([&, i] {
      Worker& w = workers[static_cast<std::size_t>(i)];
      for (int k = 0; k < kClicksEach; ++k) {
        // seq continues from 3, after the init and the sign-in.
        Json body = {{"seq", k + 3},
                     {"events", {{{"c", w.button}, {"e", "click"}, {"a", Json::object()}}}}};
        const auto s0 = Clock::now();
        auto res = w.http->Post("/api/event", w.headers, body.dump(), "application/json");
        const auto s1 = Clock::now();
        // A failed click is counted, and its time is still kept among the samples.
        if (!res || res->status != 200) ++failures;
        samples[static_cast<std::size_t>(i)].push_back(
            std::chrono::duration<double, std::micro>(s1 - s0).count());
      }
    });
  }
  for (auto& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  std::vector<double> all;
  for (auto& v : samples) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  // Picks the sample at q times the last index, rounded down: with 10,000 samples, p95 is index
  // 9499.
  auto at = [&](double q) {
    return all[static_cast<std::size_t>(q * static_cast<double>(all.size() - 1))];
  };
  std::cout << "event round trip, " << kSessions
            << " signed-in sessions at once with 200 idle and 40 "
            << "trickling sockets (" << all.size() << " clicks, " << failures << " failed, "
            << static_cast<int>(static_cast<double>(all.size()) / seconds) << " a second): median "
            << at(0.5) << " us, p95 " << at(0.95) << " us, p99 " << at(0.99) << " us, max "
            << all.back() << " us\n";
  // KiB times 1024 divided by 50 gives bytes per session: +5,000 KiB is 102,400 bytes each.
  std::cout << kSessions << " signed-in sessions: resident memory +" << (after - before) << " KiB ("
            << (after - before) * 1024 / kSessions << " bytes each)\n";
  app.stop();
}
}  // namespace

int main() {
  // A random folder name keeps each run's files apart.
  const auto folder =
      std::filesystem::temp_directory_path() / ("quendar-bench-" + web::randomHex(4));
  std::filesystem::create_directories(folder);
  {
    web::Application app(testforms::registry(), folder / "bench");
    app.serverModule().settings.port = 0;
    app.serverModule().settings.bindAddress = "127.0.0.1";
    app.serverModule().settings.trustedProxy = "127.0.0.1";
    const int port = app.start();
    testhttp::Client http("127.0.0.1", port);
    http.set_keep_alive(true);

    // Round trip: a click on the login form's OK with an empty name raises a
    // box and changes nothing else; measured over a kept-alive connection.
    Opened o = openSession(http);
    // No forwarded address here, so this session counts as an anonymous client.
    const testhttp::Headers headers = {
        {"X-Session", o.key}, {"X-Token", o.token}, {"Cookie", o.cookie}};
    Json init =
        Json::parse(http.Post("/api/event", headers,
                              Json({{"seq", 1}, {"init", true}, {"events", Json::array()}}).dump(),
                              "application/json")
                        ->body);
    // The OK button of the login form in the init reply.
    const std::string ok = findId(init["ops"][1]["node"], "OkButton");
    std::vector<double> micros;
    for (int i = 0; i < 2000; ++i) {
      Json body = {{"seq", i + 2},
                   {"events", {{{"c", ok}, {"e", "click"}, {"a", Json::object()}}}}};
      const auto t0 = Clock::now();
      auto res = http.Post("/api/event", headers, body.dump(), "application/json");
      const auto t1 = Clock::now();
      // Any failed click ends the program with exit code 1.
      if (!res || res->status != 200) {
        std::cerr << "event failed\n";
        return 1;
      }
      micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(micros.begin(), micros.end());
    // With 2,000 samples the median is index 1,000 and p95 is index 1,900.
    std::cout << "event round trip over loopback (2000 clicks): median "
              << micros[micros.size() / 2] << " us, p95 " << micros[micros.size() * 95 / 100]
              << " us, max " << micros.back() << " us\n";

    // Memory of idle sessions, each with its login form built.
    const long before = residentKiB();
    for (int i = 0; i < 200; ++i) openSession(http, "10.0.0." + std::to_string(i + 1));
    const long after = residentKiB();
    // The live count also includes the session opened for the round trip.
    std::cout << "200 idle sessions: " << app.sessions().size() << " live, resident memory +"
              << (after - before) << " KiB (" << (after - before) * 1024 / 200 << " bytes each)\n";
    // Stops this server before the load and grid figures start their own.
    app.stop();
  }
  loadFigures(folder);
  gridFigures(folder);
  std::filesystem::remove_all(folder);
  return 0;
}
