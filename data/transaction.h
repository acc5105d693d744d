#pragma once

#include "data/connection.h"

namespace data {

// A transaction on a connection for the length of a scope: begun at once,
// undone when the scope is left without commit(), as by an exception.
class Transaction {
 public:
  explicit Transaction(Connection& connection) : connection_(&connection) {
    connection.beginTransaction();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction() {
    if (!done_) connection_->rollbackTransaction();
  }

  void commit() {
    done_ = true;
    connection_->commitTransaction();
  }

 private:
  Connection* connection_;
  bool done_ = false;
};

}  // namespace data
