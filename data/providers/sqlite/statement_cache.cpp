#include "data/providers/sqlite/statement_cache.h"

#include <sqlite3.h>

#include "data/errors.h"

namespace data::sqlite {

StatementCache::StatementCache(sqlite3* db, std::size_t capacity)
    : db_(db), capacity_(capacity == 0 ? 1 : capacity) {}

StatementCache::~StatementCache() {
  clear();
}

sqlite3_stmt* StatementCache::get(const std::string& sql) {
  if (const auto found = byText_.find(sql); found != byText_.end()) {
    uses_.splice(uses_.begin(), uses_, found->second.use);
    return found->second.stmt;
  }
  sqlite3_stmt* stmt = nullptr;
  // Persistent: the statement is kept for many runs, so SQLite need not
  // take its memory from the small look-aside pool.
  if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    throw DatabaseError(sqlite3_errmsg(db_));
  }
  // A text of blanks or comments prepares to no statement at all.
  if (!stmt) throw DatabaseError(sqlite3_errstr(SQLITE_MISUSE));
  if (byText_.size() >= capacity_) {
    const auto oldest = byText_.find(uses_.back());
    sqlite3_finalize(oldest->second.stmt);
    byText_.erase(oldest);
    uses_.pop_back();
  }
  uses_.push_front(sql);
  byText_.emplace(sql, Entry{stmt, uses_.begin()});
  return stmt;
}

void StatementCache::clear() {
  for (auto& [text, entry] : byText_) sqlite3_finalize(entry.stmt);
  byText_.clear();
  uses_.clear();
}

}  // namespace data::sqlite
