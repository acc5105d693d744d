// Web layer figures: the round-trip time of one event over loopback HTTP and
// the memory that 200 idle sessions hold. Prints the figures.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/query.h"
#include "test_forms.h"
#include "web/application.h"
#include "web/db_grid.h"
#include "web/internal/secure_random.h"
#include "web/internal/session_table.h"

namespace {

using web::Json;
using Clock = std::chrono::steady_clock;

// Resident memory of this process in KiB, where the system tells it.
long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

struct Opened {
  std::string key, token, cookie;
};

Opened openSession(httplib::Client& http) {
  auto page = http.Get("/");
  std::smatch m;
  std::regex_search(page->body, m,
                    std::regex("\"key\":\"([0-9a-f]+)\".*\"token\":\"([0-9a-f]+)\""));
  const std::string setCookie = page->get_header_value("Set-Cookie");
  Opened o{m[1], m[2], setCookie.substr(0, setCookie.find(';'))};
  Json body = {{"seq", 0}, {"init", true}, {"events", Json::array()}};
  http.Post("/api/event", {{"X-Session", o.key}, {"X-Token", o.token}, {"Cookie", o.cookie}},
            body.dump(), "application/json");
  return o;
}

std::string findId(const Json& node, const std::string& name) {
  if (node["name"] == name) return node["id"];
  for (const auto& c : node["ch"]) {
    std::string id = findId(c, name);
    if (!id.empty()) return id;
  }
  return {};
}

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
  web::Session session(registry, server, {"0000000000000000", "s", "t", "127.0.0.1"});
  auto time = [](auto&& step) {
    const auto t0 = Clock::now();
    step();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  };
  std::string first;
  const double open = time([&] { first = session.handle({{"seq", 1}, {"init", true}}).dump(); });
  const std::string gridId = web::Json::parse(first)["ops"][1]["node"]["ch"][0]["id"];
  std::string select;
  const double move = time([&] {
    select = session
                 .handle({{"seq", 2},
                          {"events", {{{"c", gridId}, {"e", "select"}, {"a", {{"row", 2500}}}}}}})
                 .dump();
  });
  auto& form = dynamic_cast<RegisterForm&>(*session.forms().back());
  std::string again;
  const double refresh = time([&] {
    web::CurrentSession scope(&session);
    form.query->refresh();
    again = session.handle({{"seq", 3}}).dump();
  });
  std::cout << "5,000-row grid: open and first render " << open << " ms (" << first.size() / 1024
            << " KiB); select a row " << move << " ms (" << select.size() << " bytes); refresh "
            << refresh << " ms (" << again.size() / 1024 << " KiB)\n";
}

}  // namespace

int main() {
  const auto folder =
      std::filesystem::temp_directory_path() / ("quendar-bench-" + web::randomHex(4));
  std::filesystem::create_directories(folder);
  {
    web::Application app(testforms::registry(), folder / "bench");
    app.serverModule().settings.port = 0;
    app.serverModule().settings.bindAddress = "127.0.0.1";
    const int port = app.start();
    httplib::Client http("127.0.0.1", port);
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true);

    // Round trip: a click on the login form's OK with an empty name raises a
    // box and changes nothing else; measured over a kept-alive connection.
    Opened o = openSession(http);
    const httplib::Headers headers = {
        {"X-Session", o.key}, {"X-Token", o.token}, {"Cookie", o.cookie}};
    Json init =
        Json::parse(http.Post("/api/event", headers,
                              Json({{"seq", 1}, {"init", true}, {"events", Json::array()}}).dump(),
                              "application/json")
                        ->body);
    const std::string ok = findId(init["ops"][1]["node"], "OkButton");
    std::vector<double> micros;
    for (int i = 0; i < 2000; ++i) {
      Json body = {{"seq", i + 2},
                   {"events", {{{"c", ok}, {"e", "click"}, {"a", Json::object()}}}}};
      const auto t0 = Clock::now();
      auto res = http.Post("/api/event", headers, body.dump(), "application/json");
      const auto t1 = Clock::now();
      if (!res || res->status != 200) {
        std::cerr << "event failed\n";
        return 1;
      }
      micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(micros.begin(), micros.end());
    std::cout << "event round trip over loopback (2000 clicks): median "
              << micros[micros.size() / 2] << " us, p95 " << micros[micros.size() * 95 / 100]
              << " us, max " << micros.back() << " us\n";

    // Memory of idle sessions, each with its login form built.
    const long before = residentKiB();
    for (int i = 0; i < 200; ++i) openSession(http);
    const long after = residentKiB();
    std::cout << "200 idle sessions: " << app.sessions().size() << " live, resident memory +"
              << (after - before) << " KiB (" << (after - before) * 1024 / 200 << " bytes each)\n";
    app.stop();
  }
  gridFigures(folder);
  std::filesystem::remove_all(folder);
  return 0;
}
