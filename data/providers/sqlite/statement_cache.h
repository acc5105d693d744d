#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace data::sqlite {

// The prepared statements of one connection by their SQL text: a session
// runs the same few statements again and again (a list re-read on every move,
// the generated writes), and preparing them each time costs more than
// running them. Holds at most a bounded number; the least recently used goes
// first.
class StatementCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 64;

  explicit StatementCache(sqlite3* db, std::size_t capacity = kDefaultCapacity);
  ~StatementCache();
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // The statement for the text, prepared now if it is not kept; the caller
  // resets it after each run. A statement that does not prepare throws
  // DatabaseError with SQLite's message and is not kept.
  sqlite3_stmt* get(const std::string& sql);
  // Finalizes every kept statement (before the connection closes).
  void clear();
  std::size_t size() const { return byText_.size(); }

 private:
  struct Entry {
    sqlite3_stmt* stmt;
    std::list<std::string>::iterator use;
  };

  sqlite3* db_;
  std::size_t capacity_;
  // Most recently used first.
  std::list<std::string> uses_;
  std::unordered_map<std::string, Entry> byText_;
};

}  // namespace data::sqlite
