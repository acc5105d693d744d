// The copy of a month's lines for a large data group on SQLite: June's lines
// of 5,000 persons with ten lines each copied into July, timed, while another
// session keeps working on the same database file: it reads a person's lines
// (what choosing a person in the register does) and saves a line of its own
// group, one event after the other. Printed: the copy's time, and the
// longest that one of the other session's events took while the copy ran.
// The copy records every line it writes in the change trail, as in the
// workspace.
// Run from anywhere: build/bench/month_copy_bench
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "data/connection.h"
#include "data/query.h"
#include "db/demo_database.h"
#include "workspace/change_trail.h"
#include "workspace/month_copy.h"
#include "workspace/month_state.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPersons = 5000;
constexpr const char* kItems[] = {"101", "102", "103", "104", "106",
                                  "201", "202", "204", "205", "208"};

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void pointAt(data::Connection& connection, const std::filesystem::path& database) {
  connection.setProviderName(data::Connection::kSqlite);
  connection.setDatabase(database.string());
  connection.connect();
}

// The demo database with a data group "09" of kPersons persons, each with a
// line of every item in June 2022.
void fill(data::Connection& c) {
  db::createSqliteSchema(c);
  db::loadDemoData(c);
  std::string script = "BEGIN;";
  for (int p = 0; p < kPersons; ++p) {
    const std::string code = std::to_string(900000 + p);
    script += "INSERT INTO employees (code, name, banknumber, groupdata) VALUES ('" + code +
              "', 'พนักงาน ทดสอบ " + code + "', '981-2-34501-1', '09');";
    script += "INSERT INTO payment (montid, code, lcode, money) VALUES ";
    for (const char* item : kItems) {
      script += std::string(item == kItems[0] ? "" : ",") + "('202206', '" + code + "', '" + item +
                "', 1234.56)";
    }
    script += ";";
  }
  c.executeScript(script + "COMMIT;");
}

// The other session's events, each timed, until told to stop.
struct OtherSession {
  double longestRead = 0;
  double longestWrite = 0;
  int events = 0;
};

void otherSession(const std::filesystem::path& database, const std::atomic<bool>& copying,
                  const std::atomic<bool>& stop, OtherSession& seen) {
  data::Connection connection;
  pointAt(connection, database);
  data::Query lines(connection);
  lines.setSql({"select P.*, D.lname AS Dlname from payment AS P", "LEFT OUTER JOIN datalist AS D",
                "ON P.lcode = D.lcode", "where P.code = :code AND P.montid = :montid",
                "ORDER BY P.montid,P.lcode"});
  data::Query save(connection);
  save.setSql({"INSERT INTO payment (montid, code, lcode, money)",
               "VALUES ('202207', '650001', '105', 1)"});
  while (!stop) {
    // An event that began or ended during the copy counts: a save that
    // waited for the copy's lock ends after it.
    const bool began = copying;
    auto start = Clock::now();
    lines.close();
    lines.params().setValue("code", "650001");
    lines.params().setValue("montid", "202207");
    lines.open();
    const double read = millisecondsSince(start);
    start = Clock::now();
    save.execSql();
    const double write = millisecondsSince(start);
    if (began || copying) {
      seen.longestRead = std::max(seen.longestRead, read);
      seen.longestWrite = std::max(seen.longestWrite, write);
      ++seen.events;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

int main() {
  const auto folder =
      std::filesystem::temp_directory_path() /
      ("quendar-copy-bench-" + std::to_string(Clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(folder);
  const auto database = folder / "QuendarDB.db";
  db::createSqliteDatabase(database, fill);

  std::atomic<bool> copying{false}, stop{false};
  OtherSession seen;
  std::thread other(otherSession, database, std::cref(copying), std::cref(stop), std::ref(seen));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  data::Connection connection;
  pointAt(connection, database);
  workspace::MonthCopy copy(connection);
  // Joined to the month state and the trail as the workspace joins it.
  copy.refuseUnlessTargetOpen = [&](const workspace::MonthCopyRequest& r) {
    if (!workspace::closedMonthRefusal(connection, r.group, r.targetMonth).empty())
      throw std::runtime_error("closed");
  };
  copy.recordCopiedLines = [&](const workspace::MonthCopyRequest& r, int64_t lastIdBefore) {
    workspace::recordInsertedLines(connection, {"bench", "127.0.0.1"}, r.group, r.targetMonth,
                                   lastIdBefore);
  };
  workspace::MonthCopyRequest request{"09", "202206", "202207", {}};
  for (const char* item : kItems) request.items.push_back(item);
  copying = true;
  const auto start = Clock::now();
  const workspace::MonthCopyOutcome outcome = copy.copy(request);
  const double copyMs = millisecondsSince(start);
  copying = false;
  // The same copy again finds every line there: the cost of the check alone.
  const auto againStart = Clock::now();
  const workspace::MonthCopyOutcome again = copy.copy(request);
  const double againMs = millisecondsSince(againStart);
  stop = true;
  other.join();

  std::printf("month copy, %d persons x %zu lines on SQLite\n", kPersons, std::size(kItems));
  std::printf("  copy: %.0f ms (%lld copied, %lld skipped; goal < 2000 ms)\n", copyMs,
              static_cast<long long>(outcome.copied), static_cast<long long>(outcome.skipped));
  std::printf("  second copy: %.0f ms (%lld copied, %lld skipped)\n", againMs,
              static_cast<long long>(again.copied), static_cast<long long>(again.skipped));
  std::printf(
      "  other session during the copy: %d events, longest read %.1f ms, longest save "
      "%.1f ms (goal: no wait > 100 ms)\n",
      seen.events, seen.longestRead, seen.longestWrite);
  connection.disconnect();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
