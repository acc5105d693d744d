#pragma once

#include <stdexcept>
#include <string>

namespace data {

// Any failure of the data-access layer; what() is the message a user sees.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The database refused a statement or a connection; what() carries the
// database's own message.
class DatabaseError : public DataError {
 public:
  using DataError::DataError;
};

// A value could not be read as the asked kind.
class ConversionError : public DataError {
 public:
  using DataError::DataError;
};

// Raised by a record event to cancel the operation without any message.
class Abort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace data
