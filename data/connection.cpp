/*
 * Opens a provider session on demand, either from a complete ODBC connection string or from the
 * provider settings, and keeps a nesting count over the session's single real transaction. Any
 * caller that needs the database goes through session(), which connects first if no session is
 * open. disconnect calls every close listener on a copy of the list, then clears the transaction
 * count and the rolled-back flag before dropping the session. beginTransaction, commitTransaction,
 * rollbackTransaction and disconnect all share the depth and the rolled-back flag.
 */
#include "data/connection.h"

#include "data/errors.h"
#include "data/parameters.h"
#include "data/providers/odbc/odbc_provider.h"
#include "data/providers/odbc/sql_server_connection_string.h"
#include "data/providers/sqlite/sqlite_provider.h"

namespace data {

// Runs the close listeners before the session goes, so whatever registered them can let go of the
// connection first.
Connection::~Connection() {
  disconnect();
}

void Connection::setOdbcConnectionString(std::string connectionString, bool sqliteDialect) {
  odbcConnectionString_ = std::move(connectionString);
  odbcSqliteDialect_ = sqliteDialect;
}

void Connection::connect() {
  // Settings changed while a session is open only take effect after a disconnect.
  if (session_) return;
  // A non-empty ODBC string takes priority over the provider name and every other setting.
  if (!odbcConnectionString_.empty()) {
    session_ = odbc::open(
        odbcConnectionString_,
        odbcSqliteDialect_ ? odbc::IdentityDialect::Sqlite : odbc::IdentityDialect::SqlServer,
        loginTimeoutSeconds_);
  } else if (sameName(providerName_, kSqlite)) {
    session_ = sqlite::open(database_, createIfMissing_);
  } else if (sameName(providerName_, kSqlServer)) {
    odbc::SqlServerSettings settings{odbcDriver_, server_, port_, database_, userName_, password_};
    session_ = odbc::open(odbc::sqlServerConnectionString(settings),
                          odbc::IdentityDialect::SqlServer, loginTimeoutSeconds_);
  } else {
    // No session is stored, so connected() stays false and the next connect tries again.
    throw DatabaseError("Unknown provider: " + providerName_);
  }
}

void Connection::connectOdbc(const std::string& connectionString, bool sqliteDialect) {
  // Without the disconnect, connect would return at once on the session that is already open and
  // ignore the new string.
  disconnect();
  setOdbcConnectionString(connectionString, sqliteDialect);
  connect();
}

void Connection::disconnect() {
  if (!session_) return;
  // Listeners may remove themselves while being called.
  std::vector<CloseListener> listeners;
  // Listeners are called from a copy, so one that erases itself from closeListeners_ does not
  // break this loop.
  for (const auto& [id, listener] : closeListeners_) listeners.push_back(listener);
  for (const auto& listener : listeners) listener();
  // A transaction still open goes with the session: the database undoes it.
  transactionDepth_ = 0;
  transactionRolledBack_ = false;
  session_.reset();
}

ProviderSession& Connection::session() {
  connect();
  return *session_;
}

void Connection::executeScript(const std::string& script) {
  session().executeScript(script);
}

void Connection::beginTransaction() {
  // Only the outermost begin reaches the database; inner levels only raise the count.
  if (transactionDepth_ == 0) {
    session().beginTransaction();
    transactionRolledBack_ = false;
  }
  ++transactionDepth_;
}

void Connection::commitTransaction() {
  if (transactionDepth_ == 0) throw DataError("No transaction to commit");
  // Example: depth 2, then an inner rollback leaves depth 1 with the flag set; this outer commit
  // rolls back (no database call, depth 0, flag cleared) and throws.
  if (transactionRolledBack_) {
    rollbackTransaction();
    throw DataError("The transaction was rolled back");
  }
  // Only the outermost commit reaches the database; inner commits only lower the count.
  if (transactionDepth_ == 1) {
    try {
      session_->commitTransaction();
    } catch (...) {
      // The count is cleared before the rollback runs, so the connection is no longer in a
      // transaction whatever that rollback does; the commit's error is then rethrown.
      transactionDepth_ = 0;
      session_->rollbackTransaction();
      throw;
    }
  }
  --transactionDepth_;
}

void Connection::rollbackTransaction() {
  if (transactionDepth_ == 0) return;
  // The database is rolled back once, at the first rollback; later levels only unwind the count.
  if (!transactionRolledBack_ && session_) session_->rollbackTransaction();
  // The flag stays set while outer levels remain, so their commit refuses. Example: depth 3 gives
  // depth 2 with the flag set; depth 1 gives depth 0 with the flag cleared.
  transactionRolledBack_ = --transactionDepth_ > 0;
}

uint64_t Connection::addCloseListener(CloseListener listener) {
  // Ids start at 1 and only increase, so an id is never reused while the connection lives.
  const uint64_t id = nextListenerId_++;
  closeListeners_.emplace(id, std::move(listener));
  return id;
}

void Connection::removeCloseListener(uint64_t id) {
  closeListeners_.erase(id);
}

}  // namespace data
