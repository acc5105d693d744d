#include "data/providers/odbc/odbc_provider.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>

#include "data/errors.h"
#include "data/providers/odbc/diagnostics.h"
#include "data/providers/odbc/statement_cache.h"

namespace data::odbc {
namespace {

// A statement handle with its checks; the handle belongs to whoever gave it.
class Statement {
 public:
  explicit Statement(SQLHSTMT stmt) : stmt_(stmt) {}
  SQLHSTMT get() const { return stmt_; }
  void check(SQLRETURN rc) const { odbc::check(rc, SQL_HANDLE_STMT, stmt_); }

 private:
  SQLHSTMT stmt_;
};

// Whether the driver keeps a prepared statement over the end of a
// transaction; one that deletes it there must prepare each run anew.
bool keepsPreparedStatements(SQLHDBC dbc) {
  for (const SQLUSMALLINT info : {SQL_CURSOR_COMMIT_BEHAVIOR, SQL_CURSOR_ROLLBACK_BEHAVIOR}) {
    SQLUSMALLINT behaviour = SQL_CB_DELETE;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, info, &behaviour, sizeof behaviour, nullptr)) ||
        behaviour == SQL_CB_DELETE)
      return false;
  }
  return true;
}

// Texts up to this many bytes are declared with this one size, whatever their
// length: a kept statement's parameters then keep their declaration from one
// run to the next (a server may fix it when the statement is first run).
constexpr std::size_t kDeclaredTextSize = 4000;

// The declaration of each parameter as bound, one letter each: a kept
// statement runs again only with parameters declared as on its first run.
std::string parameterShape(const std::vector<Value>& params) {
  std::string shape;
  shape.reserve(params.size());
  for (const Value& v : params) {
    switch (v.kind()) {
      case FieldType::Unknown:
        shape += 'n';
        break;
      case FieldType::Integer:
        shape += 'i';
        break;
      case FieldType::Float:
        shape += 'f';
        break;
      case FieldType::Boolean:
        shape += 'b';
        break;
      case FieldType::Currency:
        shape += 'c';
        break;
      case FieldType::Date:
      case FieldType::DateTime:
        shape += 'd';
        break;
      case FieldType::Text:
        shape += v.asText().size() <= kDeclaredTextSize ? 't' : 'T';
        break;
    }
  }
  return shape;
}

// Parameter buffers must live until the statement has run.
struct BoundParameter {
  std::string text;
  int64_t integer = 0;
  double real = 0;
  unsigned char bit = 0;
  SQL_TIMESTAMP_STRUCT timestamp{};
  SQLLEN indicator = 0;
};

void bindParameters(const Statement& stmt, const std::vector<Value>& params,
                    std::vector<BoundParameter>& buffers) {
  buffers.resize(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    const Value& v = params[i];
    BoundParameter& b = buffers[i];
    const auto number = static_cast<SQLUSMALLINT>(i + 1);
    SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
    SQLULEN columnSize = 1;
    SQLPOINTER data = nullptr;
    SQLLEN bufferLength = 0;
    switch (v.kind()) {
      case FieldType::Unknown:
        b.indicator = SQL_NULL_DATA;
        break;
      case FieldType::Integer:
        b.integer = v.asInteger();
        cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, columnSize = 19, data = &b.integer;
        break;
      case FieldType::Float:
        b.real = v.asFloat();
        cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, columnSize = 15, data = &b.real;
        break;
      case FieldType::Boolean:
        b.bit = v.asBool() ? 1 : 0;
        cType = SQL_C_BIT, sqlType = SQL_BIT, data = &b.bit;
        break;
      case FieldType::Currency:
        // Decimal text keeps every digit; the server converts it exactly.
        b.text = v.asCurrency().toString();
        sqlType = SQL_DECIMAL, columnSize = 19, digits = 4;
        break;
      case FieldType::Date:
      case FieldType::DateTime: {
        const DateTime d = v.asDateTime();
        b.timestamp = {static_cast<SQLSMALLINT>(d.year),
                       static_cast<SQLUSMALLINT>(d.month),
                       static_cast<SQLUSMALLINT>(d.day),
                       static_cast<SQLUSMALLINT>(d.hour),
                       static_cast<SQLUSMALLINT>(d.minute),
                       static_cast<SQLUSMALLINT>(d.second),
                       static_cast<SQLUINTEGER>(d.millisecond) * 1000000u};
        cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP, columnSize = 23, digits = 3;
        data = &b.timestamp;
        break;
      }
      case FieldType::Text:
        b.text = v.asText();
        sqlType = SQL_WVARCHAR;
        break;
    }
    if (v.kind() == FieldType::Text || v.kind() == FieldType::Currency) {
      data = b.text.data();
      b.indicator = static_cast<SQLLEN>(b.text.size());
      bufferLength = b.indicator;
    }
    // An amount keeps the precision of the money type set above.
    if (v.kind() == FieldType::Text) columnSize = std::max(b.text.size(), kDeclaredTextSize);
    stmt.check(SQLBindParameter(stmt.get(), number, SQL_PARAM_INPUT, cType, sqlType, columnSize,
                                digits, data, bufferLength, &b.indicator));
  }
}

ColumnInfo describeColumn(const Statement& stmt, SQLUSMALLINT column) {
  SQLCHAR name[256] = {};
  SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
  SQLULEN size = 0;
  stmt.check(SQLDescribeCol(stmt.get(), column, name, sizeof name, &nameLength, &sqlType, &size,
                            &digits, &nullable));
  SQLCHAR typeName[128] = {};
  SQLSMALLINT typeNameLength = 0;
  SQLColAttribute(stmt.get(), column, SQL_DESC_TYPE_NAME, typeName, sizeof typeName,
                  &typeNameLength, nullptr);
  std::string declared = reinterpret_cast<const char*>(typeName);
  ColumnInfo info = columnFromDeclaredType(reinterpret_cast<const char*>(name), declared);
  // The driver's type code decides where the type name is unknown.
  if (info.type == FieldType::Unknown) {
    switch (sqlType) {
      case SQL_BIT:
        info.type = FieldType::Boolean;
        break;
      case SQL_TINYINT:
      case SQL_SMALLINT:
      case SQL_INTEGER:
      case SQL_BIGINT:
        info.type = FieldType::Integer;
        break;
      case SQL_REAL:
      case SQL_FLOAT:
      case SQL_DOUBLE:
        info.type = FieldType::Float;
        break;
      case SQL_DECIMAL:
      case SQL_NUMERIC:
        info.type = digits <= 4 ? FieldType::Currency : FieldType::Float;
        break;
      case SQL_TYPE_DATE:
        info.type = FieldType::Date;
        break;
      case SQL_TYPE_TIMESTAMP:
        info.type = FieldType::DateTime;
        break;
      default:
        info.type = FieldType::Text;
    }
  }
  if (info.type == FieldType::Text && info.size == 0 && size > 0 && size < 65536)
    info.size = static_cast<int>(size);
  return info;
}

// Reads one value as text (the driver converts), then to the column's type.
Value readValue(const Statement& stmt, SQLUSMALLINT column, FieldType type) {
  std::string text;
  char buffer[4096];
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN rc =
        SQLGetData(stmt.get(), column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
    if (rc == SQL_NO_DATA) break;
    stmt.check(rc);
    if (indicator == SQL_NULL_DATA) return {};
    if (rc == SQL_SUCCESS_WITH_INFO &&
        (indicator == SQL_NO_TOTAL || indicator >= static_cast<SQLLEN>(sizeof buffer))) {
      text.append(buffer, sizeof buffer - 1);  // truncated chunk: more follows
      continue;
    }
    text.append(buffer, static_cast<size_t>(indicator));
    break;
  }
  if (type == FieldType::Currency) {
    // A driver's money text may carry more decimals or an exponent ("1.5e+03"
    // from a REAL): read it as the database meant it, not as typed input.
    if (auto amount = Currency::parse(text)) return *amount;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (!text.empty() && end == text.c_str() + text.size()) return Currency::fromDouble(number);
  }
  return Value(std::move(text)).convertedTo(type);
}

class OdbcSession final : public ProviderSession {
 public:
  OdbcSession(const std::string& connectionString, IdentityDialect dialect, int loginTimeout)
      : dialect_(dialect) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
      throw DatabaseError("Cannot start the ODBC driver manager");
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
      SQLFreeHandle(SQL_HANDLE_ENV, env_);
      throw DatabaseError("Cannot start an ODBC connection");
    }
    if (loginTimeout > 0)
      SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT,
                        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeout)), 0);
    std::string in = connectionString;
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(in.data()),
                                          static_cast<SQLSMALLINT>(in.size()), out, sizeof out,
                                          &outLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
      std::string message = diagnostics(SQL_HANDLE_DBC, dbc_);
      SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
      SQLFreeHandle(SQL_HANDLE_ENV, env_);
      throw DatabaseError(message);
    }
    statements_.emplace(
        dbc_, keepsPreparedStatements(dbc_) ? StatementCache::kDefaultCapacity : std::size_t{0});
  }
  ~OdbcSession() override {
    // Statement handles go before the connection they were made on.
    statements_.reset();
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }

  ResultSet query(const std::string& sql, const std::vector<Value>& params) override {
    return run(sql, params, [](const Statement& stmt) { return fetchAll(stmt); });
  }

  int64_t execute(const std::string& sql, const std::vector<Value>& params) override {
    return run(sql, params, [](const Statement& stmt) {
      SQLLEN count = 0;
      stmt.check(SQLRowCount(stmt.get(), &count));
      return static_cast<int64_t>(count);
    });
  }

  Value insertReturningIdentity(const std::string& sql, const std::vector<Value>& params) override {
    if (dialect_ == IdentityDialect::Sqlite) {
      execute(sql, params);
      ResultSet id = query("SELECT last_insert_rowid()", {});
      return id.rows.empty() ? Value() : id.rows[0][0].convertedTo(FieldType::Integer);
    }
    // SCOPE_IDENTITY() sees only the batch it runs in. Counting is switched
    // back on before the batch ends: left off, it may stay off for the
    // session, and later updates and deletes would report no rows touched.
    const std::string batch =
        "SET NOCOUNT ON; " + sql + "; SET NOCOUNT OFF; SELECT CAST(SCOPE_IDENTITY() AS bigint)";
    return run(batch, params, [](const Statement& stmt) -> Value {
      SQLSMALLINT columns = 0;
      while (SQL_SUCCEEDED(SQLNumResultCols(stmt.get(), &columns)) && columns == 0) {
        const SQLRETURN rc = SQLMoreResults(stmt.get());
        if (rc == SQL_NO_DATA) return {};
        stmt.check(rc);
      }
      ResultSet id = fetchAll(stmt);
      return id.rows.empty() ? Value() : id.rows[0][0].convertedTo(FieldType::Integer);
    });
  }

  void executeScript(const std::string& script) override {
    // A script runs once: it is sent as it is, never kept prepared.
    SQLHSTMT handle = SQL_NULL_HSTMT;
    check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &handle), SQL_HANDLE_DBC, dbc_);
    const Statement stmt(handle);
    try {
      std::string text = script;
      stmt.check(SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()),
                               static_cast<SQLINTEGER>(text.size())));
      // A later statement of the batch reports its error only when its
      // result is reached: step through every one and let none fail unseen.
      for (;;) {
        const SQLRETURN more = SQLMoreResults(stmt.get());
        if (more == SQL_NO_DATA) break;
        stmt.check(more);
      }
    } catch (...) {
      if (connectionLost(sqlState(SQL_HANDLE_STMT, handle))) statements_->clear();
      SQLFreeHandle(SQL_HANDLE_STMT, handle);
      throw;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, handle);
  }

  void beginTransaction() override {
    check(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF)),
                            0),
          SQL_HANDLE_DBC, dbc_);
  }

  void commitTransaction() override {
    check(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT), SQL_HANDLE_DBC, dbc_);
    autocommitAgain();
  }

  void rollbackTransaction() override {
    SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    autocommitAgain();
  }

 private:
  void autocommitAgain() {
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), 0);
  }

  // Runs the text's statement, kept prepared between runs, with the
  // parameters, and reads what it gave. A statement that failed is let go;
  // a link that was lost takes every kept statement with it.
  template <typename Read>
  std::invoke_result_t<Read, const Statement&> run(const std::string& sql,
                                                   const std::vector<Value>& params, Read read) {
    const Statement stmt(statements_->get(sql, parameterShape(params)));
    try {
      std::vector<BoundParameter> buffers;
      bindParameters(stmt, params, buffers);
      stmt.check(SQLExecute(stmt.get()));
      auto outcome = read(stmt);
      statements_->release(stmt.get());
      return outcome;
    } catch (...) {
      const bool lost = connectionLost(sqlState(SQL_HANDLE_STMT, stmt.get()));
      statements_->drop(stmt.get());
      if (lost) statements_->clear();
      throw;
    }
  }

  static ResultSet fetchAll(const Statement& stmt) {
    ResultSet result;
    SQLSMALLINT count = 0;
    stmt.check(SQLNumResultCols(stmt.get(), &count));
    for (SQLUSMALLINT c = 1; c <= count; ++c) result.columns.push_back(describeColumn(stmt, c));
    for (;;) {
      const SQLRETURN rc = SQLFetch(stmt.get());
      if (rc == SQL_NO_DATA) break;
      stmt.check(rc);
      std::vector<Value> row;
      row.reserve(count);
      for (SQLUSMALLINT c = 1; c <= count; ++c)
        row.push_back(readValue(stmt, c, result.columns[c - 1].type));
      result.rows.push_back(std::move(row));
    }
    return result;
  }

  IdentityDialect dialect_;
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  // Made once the connection is open, freed before it closes.
  std::optional<StatementCache> statements_;
};

}  // namespace

std::unique_ptr<ProviderSession> open(const std::string& connectionString, IdentityDialect dialect,
                                      int loginTimeoutSeconds) {
  return std::make_unique<OdbcSession>(connectionString, dialect, loginTimeoutSeconds);
}

}  // namespace data::odbc
