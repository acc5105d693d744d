#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "data/provider.h"

namespace data {

// A database connection with its settings, like a session's single
// connection. Providers: "SQL Server" (ODBC, FreeTDS by default) and "SQLite"
// (the database is a file path). Failures throw DatabaseError carrying the
// database's own message. One thread at a time may use a connection and its
// queries (a session's events come one at a time).
class Connection {
 public:
  static constexpr const char* kSqlServer = "SQL Server";
  static constexpr const char* kSqlite = "SQLite";

  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  const std::string& providerName() const { return providerName_; }
  void setProviderName(std::string name) { providerName_ = std::move(name); }
  const std::string& server() const { return server_; }
  void setServer(std::string server) { server_ = std::move(server); }
  const std::string& database() const { return database_; }
  void setDatabase(std::string database) { database_ = std::move(database); }
  const std::string& userName() const { return userName_; }
  void setUserName(std::string userName) { userName_ = std::move(userName); }
  const std::string& password() const { return password_; }
  void setPassword(std::string password) { password_ = std::move(password); }
  int port() const { return port_; }
  void setPort(int port) { port_ = port; }
  // The ODBC driver that reaches SQL Server ("FreeTDS" unless set).
  const std::string& odbcDriver() const { return odbcDriver_; }
  void setOdbcDriver(std::string driver) { odbcDriver_ = std::move(driver); }
  // Whether connecting to a missing SQLite file creates it; when off, it is
  // refused. Connections pointed by installation settings switch it off.
  bool createIfMissing() const { return createIfMissing_; }
  void setCreateIfMissing(bool create) { createIfMissing_ = create; }
  int loginTimeoutSeconds() const { return loginTimeoutSeconds_; }
  void setLoginTimeoutSeconds(int seconds) { loginTimeoutSeconds_ = seconds; }

  // A complete ODBC connection string that connect() uses instead of the
  // provider settings (drivers other than SQL Server's, e.g. in tests);
  // sqliteDialect tells how the database reports an insert's identity.
  // Empty, as by default, leaves the provider settings in charge.
  const std::string& odbcConnectionString() const { return odbcConnectionString_; }
  void setOdbcConnectionString(std::string connectionString, bool sqliteDialect);

  // Opens the connection with the settings; does nothing when already open.
  void connect();
  // Closes the connection and opens it again with a complete ODBC connection
  // string, kept for later reconnections (see setOdbcConnectionString).
  void connectOdbc(const std::string& connectionString, bool sqliteDialect);
  // Closes every dataset opened on the connection, then the connection.
  void disconnect();
  bool connected() const { return session_ != nullptr; }

  // The open provider session; connects first when needed.
  ProviderSession& session();

  // Runs a script of statements without parameters (schema set-up).
  void executeScript(const std::string& script);

  // Transactions nest: only the outermost begin and commit reach the
  // database, so a write that keeps its own statements together can run
  // inside a caller's larger transaction. A rollback at any depth undoes the
  // whole; the outer levels' commit then fails. See data::Transaction.
  void beginTransaction();
  void commitTransaction();
  void rollbackTransaction();
  bool inTransaction() const { return transactionDepth_ > 0; }

  // Called just before the connection closes; datasets close themselves here.
  using CloseListener = std::function<void()>;
  uint64_t addCloseListener(CloseListener listener);
  void removeCloseListener(uint64_t id);
  // Expires when the connection is destroyed, so that a dataset that outlives
  // it knows not to reach it any more.
  std::weak_ptr<void> lifetime() const { return alive_; }

 private:
  std::string providerName_ = kSqlServer;
  std::string server_;
  std::string database_;
  std::string userName_;
  std::string password_;
  int port_ = 0;
  std::string odbcDriver_ = "FreeTDS";
  int loginTimeoutSeconds_ = 15;
  bool createIfMissing_ = true;
  std::string odbcConnectionString_;
  bool odbcSqliteDialect_ = false;
  std::unique_ptr<ProviderSession> session_;
  int transactionDepth_ = 0;
  bool transactionRolledBack_ = false;
  std::map<uint64_t, CloseListener> closeListeners_;
  uint64_t nextListenerId_ = 1;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace data
