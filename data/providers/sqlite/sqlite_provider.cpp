#include "data/providers/sqlite/sqlite_provider.h"

#include <sqlite3.h>

#include "data/errors.h"

namespace data::sqlite {
namespace {

// A prepared statement that finalizes itself.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK)
      fail();
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bind(const std::vector<Value>& params) {
    for (size_t i = 0; i < params.size(); ++i) bindOne(static_cast<int>(i + 1), params[i]);
  }
  // True while a row is ready.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail();
    return false;
  }
  sqlite3_stmt* get() const { return stmt_; }

  [[noreturn]] void fail() const { throw DatabaseError(sqlite3_errmsg(db_)); }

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
  sqlite3_stmt* stmt_ = nullptr;
};

// How long a statement waits for another connection's write to finish.
constexpr int kBusyTimeoutMilliseconds = 10000;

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
  explicit SqliteSession(sqlite3* db) : db_(db) {
    // Every browser session has a connection of its own to the one file: a
    // statement that meets another connection's write waits for it to end
    // instead of failing at once with "database is locked".
    sqlite3_busy_timeout(db_, kBusyTimeoutMilliseconds);
  }
  ~SqliteSession() override { sqlite3_close_v2(db_); }
  SqliteSession(const SqliteSession&) = delete;
  SqliteSession& operator=(const SqliteSession&) = delete;

  ResultSet query(const std::string& sql, const std::vector<Value>& params) override {
    Statement stmt(db_, sql);
    stmt.bind(params);
    ResultSet result;
    const int count = sqlite3_column_count(stmt.get());
    for (int c = 0; c < count; ++c) {
      const char* decl = sqlite3_column_decltype(stmt.get(), c);
      result.columns.push_back(
          columnFromDeclaredType(sqlite3_column_name(stmt.get(), c), decl ? decl : ""));
    }
    while (stmt.step()) {
      std::vector<Value> row;
      row.reserve(count);
      for (int c = 0; c < count; ++c) {
        Value v = readColumn(stmt.get(), c);
        ColumnInfo& column = result.columns[c];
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
    Statement stmt(db_, sql);
    stmt.bind(params);
    while (stmt.step()) {
    }
    return sqlite3_changes(db_);
  }

  Value insertReturningIdentity(const std::string& sql, const std::vector<Value>& params) override {
    execute(sql, params);
    return Value(static_cast<int64_t>(sqlite3_last_insert_rowid(db_)));
  }

  void executeScript(const std::string& script) override {
    char* message = nullptr;
    if (sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      std::string text = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw DatabaseError(text);
    }
  }

 private:
  sqlite3* db_;
};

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
  return std::make_unique<SqliteSession>(db);
}

}  // namespace data::sqlite
