#include "data/providers/sqlite/sqlite_provider.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "data/errors.h"
#include "data/providers/sqlite/sqlite_errors.h"
#include "data/providers/sqlite/statement_cache.h"

namespace data::sqlite {
namespace {

// One run of a prepared statement the connection keeps: binds the values,
// steps it, and leaves it reset and unbound again whatever happens, so that
// it holds no read snapshot between runs and no value of this run stays in it.
class StatementRun {
 public:
  StatementRun(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~StatementRun() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementRun(const StatementRun&) = delete;
  StatementRun& operator=(const StatementRun&) = delete;

  void bind(const std::vector<Value>& params) {
    for (size_t i = 0; i < params.size(); ++i) bindOne(static_cast<int>(i + 1), params[i]);
  }
  // True while a row is ready. A statement whose tables changed since it was
  // prepared is prepared again by SQLite itself here.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail();
    return false;
  }
  sqlite3_stmt* get() const { return stmt_; }

  [[noreturn]] void fail() const {
    throwStatementError(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
  }

 private:
  void bindOne(int index, const Value& value) {
    int rc = SQLITE_OK;
    switch (value.kind()) {
      case FieldType::Unknown:
        rc = sqlite3_bind_null(stmt_, index);
        break;
      case FieldType::Integer:
        rc = sqlite3_bind_int64(stmt_, index, value.asInteger());
        break;
      case FieldType::Float:
        rc = sqlite3_bind_double(stmt_, index, value.asFloat());
        break;
      case FieldType::Boolean:
        rc = sqlite3_bind_int(stmt_, index, value.asBool() ? 1 : 0);
        break;
      case FieldType::Currency: {
        // Exact decimal text; a money column's affinity turns it into a number.
        const std::string text = value.asCurrency().toString();
        rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
        break;
      }
      default: {
        const std::string text = value.asText();
        rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
      }
    }
    if (rc != SQLITE_OK) fail();
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

// How long a statement waits for another process's write to finish.
constexpr int kBusyTimeoutMilliseconds = 10000;

std::atomic<long> busyWaitCount{0};

// Waits as SQLite's own busy timeout does, a little longer each time, and
// counts each wait: the sessions of this process should never need one.
int waitWhileBusy(void*, int attempt) {
  static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  constexpr int kSteps = static_cast<int>(std::size(kDelays));
  int waited = 0;
  for (int i = 0; i < attempt && i < kSteps; ++i) waited += kDelays[i];
  if (attempt >= kSteps) waited += (attempt - kSteps) * kDelays[kSteps - 1];
  if (waited >= kBusyTimeoutMilliseconds) return 0;
  const int delay =
      std::min(kDelays[std::min(attempt, kSteps - 1)], kBusyTimeoutMilliseconds - waited);
  ++busyWaitCount;
  std::this_thread::sleep_for(std::chrono::milliseconds(delay));
  return 1;
}

Value readColumn(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
      return {};
    case SQLITE_INTEGER:
      return Value(static_cast<int64_t>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
      return Value(sqlite3_column_double(stmt, column));
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      return Value(std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))));
    }
  }
}

class SqliteSession final : public ProviderSession {
 public:
  SqliteSession(sqlite3* db, std::shared_ptr<std::mutex> writeLock)
      : db_(db), writeLock_(std::move(writeLock)), statements_(db) {}
  ~SqliteSession() override {
    statements_.clear();
    sqlite3_close_v2(db_);
  }
  SqliteSession(const SqliteSession&) = delete;
  SqliteSession& operator=(const SqliteSession&) = delete;

  ResultSet query(const std::string& sql, const std::vector<Value>& params) override {
    StatementRun stmt(db_, statements_.get(sql));
    stmt.bind(params);
    // The first step comes before the columns are read: a statement SQLite
    // prepared again for a changed schema may describe other columns.
    bool hasRow = stmt.step();
    ResultSet result;
    const int count = sqlite3_column_count(stmt.get());
    result.columns.reserve(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) {
      const char* decl = sqlite3_column_decltype(stmt.get(), c);
      result.columns.push_back(
          columnFromDeclaredType(sqlite3_column_name(stmt.get(), c), decl ? decl : ""));
    }
    for (; hasRow; hasRow = stmt.step()) {
      std::vector<Value> row;
      row.reserve(static_cast<size_t>(count));
      for (int c = 0; c < count; ++c) {
        Value v = readColumn(stmt.get(), c);
        ColumnInfo& column = result.columns[static_cast<size_t>(c)];
        // A computed column has no declared type: the first value decides.
        if (column.type == FieldType::Unknown && !v.isNull()) column.type = v.kind();
        if (!v.isNull() && v.kind() != column.type) {
          try {
            v = v.convertedTo(column.type);
          } catch (const std::exception&) {
            // A value SQLite let in against the column's type (text, or a
            // number beyond the range of an amount) stays as stored.
          }
        }
        row.push_back(std::move(v));
      }
      result.rows.push_back(std::move(row));
    }
    return result;
  }

  int64_t execute(const std::string& sql, const std::vector<Value>& params) override {
    sqlite3_stmt* prepared = statements_.get(sql);
    // A write outside a transaction of the caller's runs as a short
    // transaction of its own under the file's write lock: the sessions of
    // this process then take turns without meeting SQLite's lock, whose
    // busy handler would sleep and retry.
    if (sqlite3_stmt_readonly(prepared) || !sqlite3_get_autocommit(db_))
      return run(prepared, params);
    std::lock_guard<std::mutex> writing(*writeLock_);
    run(statements_.get("BEGIN IMMEDIATE"), {});
    try {
      const int64_t changes = run(prepared, params);
      run(statements_.get("COMMIT"), {});
      return changes;
    } catch (...) {
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  Value insertReturningIdentity(const std::string& sql, const std::vector<Value>& params) override {
    execute(sql, params);
    return Value(static_cast<int64_t>(sqlite3_last_insert_rowid(db_)));
  }

  void executeScript(const std::string& script) override { runScript(script); }

  // The transaction holds the process's write lock from begin to its end,
  // as a single write does, so that the other sessions wait their turn here
  // rather than in SQLite's busy handler.
  void beginTransaction() override {
    std::unique_lock<std::mutex> writing(*writeLock_);
    run(statements_.get("BEGIN IMMEDIATE"), {});
    transactionLock_ = std::move(writing);
  }

  void commitTransaction() override {
    run(statements_.get("COMMIT"), {});
    if (transactionLock_.owns_lock()) transactionLock_.unlock();
  }

  void rollbackTransaction() override {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (transactionLock_.owns_lock()) transactionLock_.unlock();
  }

 private:
  int64_t run(sqlite3_stmt* prepared, const std::vector<Value>& params) {
    StatementRun stmt(db_, prepared);
    stmt.bind(params);
    while (stmt.step()) {
    }
    return sqlite3_changes(db_);
  }

  void runScript(const std::string& script) {
    char* message = nullptr;
    if (sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      std::string text = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw DatabaseError(text);
    }
  }

  sqlite3* db_;
  std::shared_ptr<std::mutex> writeLock_;
  std::unique_lock<std::mutex> transactionLock_;
  StatementCache statements_;
};

// The write lock of each database file this process has open, by the file's
// full path; a lock lives while a connection to its file does.
std::shared_ptr<std::mutex> writeLockFor(const std::string& databaseFile) {
  static std::mutex guard;
  static std::map<std::string, std::weak_ptr<std::mutex>> locks;
  // A database of its own (in memory, temporary) shares its lock with nobody.
  if (databaseFile.empty() || databaseFile == ":memory:") return std::make_shared<std::mutex>();
  std::error_code error;
  std::filesystem::path path = std::filesystem::weakly_canonical(databaseFile, error);
  if (error) path = std::filesystem::absolute(databaseFile, error);
  const std::string key = path.string();
  std::lock_guard<std::mutex> hold(guard);
  for (auto it = locks.begin(); it != locks.end();) {
    it = it->second.expired() ? locks.erase(it) : std::next(it);
  }
  if (auto lock = locks[key].lock()) return lock;
  auto lock = std::make_shared<std::mutex>();
  locks[key] = lock;
  return lock;
}

// A file database keeps its log beside it (write-ahead): readers then read
// the last committed state while a writer writes, instead of waiting for it.
// Every commit still waits for the disk (SQLite's full synchronous mode): a
// posted pay line must survive a power cut once the user was told it is
// stored.
void useWriteAheadLog(sqlite3* db, const std::string& databaseFile) {
  if (databaseFile.empty() || databaseFile == ":memory:") return;
  char* message = nullptr;
  if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr,
                   &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    sqlite3_close_v2(db);
    throw DatabaseError(text);
  }
}

}  // namespace

std::unique_ptr<ProviderSession> open(const std::string& databaseFile, bool createIfMissing) {
  // SQLite gives an empty name a new temporary database and ":memory:" one
  // in memory: both are new databases, never an existing file.
  if (!createIfMissing && (databaseFile.empty() || databaseFile == ":memory:"))
    throw DatabaseError("unable to open database file: " + databaseFile);
  // This SQLite reads a name starting with "file:" as a URI, whose options
  // could open the file otherwise than asked; as a relative path it names
  // just the file.
  const std::string name = databaseFile.rfind("file:", 0) == 0 ? "./" + databaseFile : databaseFile;
  // Without the create flag SQLite itself refuses a missing file. A
  // connection serves one session, whose events come one at a time, so
  // SQLite need not lock it on every call (its multi-thread mode): reading a
  // large list calls it for every value.
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (createIfMissing ? SQLITE_OPEN_CREATE : 0);
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    if ((rc & 0xff) == SQLITE_CANTOPEN) message += ": " + databaseFile;
    throw DatabaseError(message);
  }
  // Another process writing the same file (a second server, the demo build)
  // is waited for instead of failing at once with "database is locked"; the
  // sessions of this process wait on the file's write lock instead.
  sqlite3_busy_handler(db, waitWhileBusy, nullptr);
  useWriteAheadLog(db, databaseFile);
  return std::make_unique<SqliteSession>(db, writeLockFor(databaseFile));
}

long busyWaits() {
  return busyWaitCount.load();
}

}  // namespace data::sqlite
