#pragma once

#include <sql.h>

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

namespace data::odbc {

// The prepared statements of one connection by their SQL text: a session
// runs the same few statements again and again, and a server prepares each
// anew at every SQLPrepare. Holds at most a bounded number; the least recently
// used goes first. A statement is handed out for one run at a time.
class StatementCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 32;

  // A capacity of 0 keeps none: each run prepares its statement and frees it
  // after, for a driver that forgets prepared statements when a transaction
  // ends.
  explicit StatementCache(SQLHDBC dbc, std::size_t capacity = kDefaultCapacity);
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The statement for the text, with no cursor open and no parameter bound,
  // prepared now if it is not kept. The shape names how its parameters will
  // be declared: the same text with other declarations is another statement.
  // A text that does not prepare throws DatabaseError with the driver's
  // message and is not kept.
  SQLHSTMT get(const std::string& sql, const std::string& parameterShape = {});
  // Takes a statement back after a run that succeeded: its cursor is closed
  // (a driver without multiple active results needs the connection free for
  // the next statement) and its parameters unbound (their buffers were the
  // run's). One that is not kept is freed.
  void release(SQLHSTMT stmt);
  // Takes a statement back after a run that failed: it is freed, not kept,
  // since a driver may leave it in a state no reset clears; its text is
  // prepared anew next time.
  void drop(SQLHSTMT stmt);
  // Frees every kept statement (the connection closes, or its link is lost).
  void clear();
  std::size_t size() const { return byKey_.size(); }

 private:
  struct Entry {
    std::string key;
    SQLHSTMT stmt;
  };
  SQLHSTMT prepare(const std::string& sql);
  void evictOldest();

  SQLHDBC dbc_;
  std::size_t capacity_;
  // Most recently used first; keyed by the text and the shape.
  std::list<Entry> uses_;
  std::unordered_map<std::string, std::list<Entry>::iterator> byKey_;
};

// How many statements the ODBC provider has prepared in this process: what
// shows that a kept statement ran again without being prepared.
long statementsPrepared();

}  // namespace data::odbc
