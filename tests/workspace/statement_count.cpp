#include "statement_count.h"

#include <sqlite3.h>

#include <atomic>

namespace {

std::atomic<uint64_t> runs{0};

}  // namespace

#ifdef QUENDAR_COUNT_STATEMENTS
extern "C" int __real_sqlite3_step(sqlite3_stmt* statement);

// Every step call of the program comes here: a statement that is not in the
// middle of its rows begins a new execution.
extern "C" int __wrap_sqlite3_step(sqlite3_stmt* statement) {
  if (statement && !sqlite3_stmt_busy(statement)) ++runs;
  return __real_sqlite3_step(statement);
}
#endif

namespace workspace_test {

bool statementsCounted() {
#ifdef QUENDAR_COUNT_STATEMENTS
  return true;
#else
  return false;
#endif
}

uint64_t statementsRun() {
  return runs.load();
}

}  // namespace workspace_test
