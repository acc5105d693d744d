// A server with the test forms on an ephemeral port for the browser tests.
// Prints "Serving on port N" and stops on SIGTERM or SIGINT, or when stdin
// closes, always through a normal exit so that leak checks run. An optional
// argument sets the session time-out in milliseconds.
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "test_forms.h"
#include "web/application.h"

int main(int argc, char** argv) {
  // A small table for the grid page, in a fresh file beside the program.
  const auto db =
      std::filesystem::absolute(argv[0]).parent_path() /
      ("grid-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
       ".db");
  {
    data::Connection c;
    c.setProviderName(data::Connection::kSqlite);
    c.setDatabase(db.string());
    c.executeScript(
        "create table items (lcode nvarchar(3) primary key, lname nvarchar(50));"
        "insert into items values ('101', 'Salary'), ('102', 'Overtime'), ('201', 'Tax');"
        "create table lines (id integer primary key autoincrement, lcode nvarchar(3),"
        " note nvarchar(20), money money);"
        "insert into lines (lcode, note, money) values ('101', 'alpha', 1000.25),"
        " ('102', 'beta', 234.25);");
  }
  web::Application app(testforms::registry(db.string()), std::filesystem::absolute(argv[0]));
  app.serverModule().settings.port = 0;
  // An optional first argument shortens the session time-out (milliseconds).
  if (argc > 1) app.serverModule().settings.sessionTimeoutMs = std::stoi(argv[1]);
  app.serverModule().settings.bindAddress = "127.0.0.1";
  // A test run that dies closes stdin: no server outlives it.
  std::thread([stop = app.stopRequest()] {
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    stop();
  }).detach();
  app.run([](int port) { std::cout << "Serving on port " << port << std::endl; });
  std::filesystem::remove(db);
  return 0;
}
