/*
 * Keeps one connection's prepared ODBC statements in least-recently-used order: a list with the
 * most recent first, and a map from key to list position. get returns a kept statement and moves
 * it to the front, or prepares a new one and keeps it, evicting from the back when full. release
 * resets a kept statement and frees one that is not kept; drop frees it and forgets it. A
 * process-wide counter rises on each successful prepare.
 */
#include "data/providers/odbc/statement_cache.h"

#include <sqlext.h>

#include <algorithm>
#include <atomic>

#include "data/errors.h"
#include "data/providers/odbc/diagnostics.h"

namespace data::odbc {
namespace {

std::atomic<long> preparedCount{0};

}  // namespace

StatementCache::StatementCache(SQLHDBC dbc, std::size_t capacity)
    : dbc_(dbc), capacity_(capacity) {}

StatementCache::~StatementCache() {
  clear();
}

SQLHSTMT StatementCache::get(const std::string& sql, const std::string& parameterShape) {
  // A shape's letters never include the separator: each key reads back as
  // one shape and one text.
  const std::string key = parameterShape + '\x1f' + sql;
  if (const auto found = byKey_.find(key); found != byKey_.end()) {
    // splice moves the node without invalidating the iterators byKey_ holds, so the map stays
    // valid.
    uses_.splice(uses_.begin(), uses_, found->second);
    return found->second->stmt;
  }
  SQLHSTMT stmt = prepare(sql);
  // Not recorded, so release later finds it absent and frees it.
  if (capacity_ == 0) return stmt;
  while (byKey_.size() >= capacity_) evictOldest();
  uses_.push_front(Entry{key, stmt});
  byKey_.emplace(key, uses_.begin());
  return stmt;
}

void StatementCache::release(SQLHSTMT stmt) {
  const bool kept = std::any_of(uses_.begin(), uses_.end(),
                                [stmt](const Entry& entry) { return entry.stmt == stmt; });
  if (!kept) {
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return;
  }
  SQLFreeStmt(stmt, SQL_CLOSE);
  SQLFreeStmt(stmt, SQL_RESET_PARAMS);
}

void StatementCache::drop(SQLHSTMT stmt) {
  const auto kept = std::find_if(uses_.begin(), uses_.end(),
                                 [stmt](const Entry& entry) { return entry.stmt == stmt; });
  if (kept != uses_.end()) {
    // The map entry goes first, because its key is read from the list entry that erase destroys.
    byKey_.erase(kept->key);
    uses_.erase(kept);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

void StatementCache::clear() {
  for (const Entry& entry : uses_) SQLFreeHandle(SQL_HANDLE_STMT, entry.stmt);
  byKey_.clear();
  uses_.clear();
}

SQLHSTMT StatementCache::prepare(const std::string& sql) {
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt), SQL_HANDLE_DBC, dbc_);
  std::string text = sql;  // SQLPrepare takes a buffer it may write to
  const SQLRETURN rc = SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(text.data()),
                                  static_cast<SQLINTEGER>(text.size()));
  if (!SQL_SUCCEEDED(rc)) {
    std::string message = diagnostics(SQL_HANDLE_STMT, stmt);
    // The state is read before the handle is freed, as both reads need it.
    const bool lost = connectionLost(sqlState(SQL_HANDLE_STMT, stmt));
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    // The kept statements were prepared on a link that is gone.
    if (lost) clear();
    throw DatabaseError(message);
  }
  ++preparedCount;
  return stmt;
}

void StatementCache::evictOldest() {
  // Called only when size reaches a capacity above 0, so the list is never empty here.
  SQLFreeHandle(SQL_HANDLE_STMT, uses_.back().stmt);
  byKey_.erase(uses_.back().key);
  uses_.pop_back();
}

long statementsPrepared() {
  return preparedCount.load();
}

}  // namespace data::odbc
