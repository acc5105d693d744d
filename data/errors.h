#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace data {

// Any failure of the data-access layer; what() is the message a user sees.
// An error raised while a dataset ran a statement also tells which dataset
// and which statement, for the log: the user reads only what().
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;

  // The name of the dataset whose statement failed; empty when unknown.
  const std::string& datasetName() const { return datasetName_; }
  // The statement as sent to the database (values are bound, never in it).
  const std::string& statement() const { return statement_; }
  // Whether a dataset has recorded where the error arose.
  bool hasOrigin() const { return hasOrigin_; }
  // Records where the error arose. The first record stays: an error raised by
  // a detail's refetch keeps naming the detail as it rises through the master.
  void setOrigin(std::string datasetName, std::string statement);

 private:
  std::string datasetName_;
  std::string statement_;
  bool hasOrigin_ = false;
};

// The database refused a statement or a connection; what() carries the
// database's own message.
class DatabaseError : public DataError {
 public:
  using DataError::DataError;
};

// The database refused a row that breaks a rule of its table: kind() says
// which, table() and column() name where when the database tells. The dataset
// that ran the statement adds how its user knows the column (columnLabel(),
// columnWidth()); what() keeps the database's own message for the log.
class ConstraintError : public DatabaseError {
 public:
  enum class Kind {
    Unique,      // the key (a code) is held by another row already
    NotNull,     // a value the table requires is missing
    TooLong,     // text longer than the column holds
    NotANumber,  // text in a number or money column
    ForeignKey,  // the row names a row that is not there, or is still named
    Check,       // any other rule of the table
  };
  ConstraintError(Kind kind, const std::string& message, std::string table = {},
                  std::string column = {});

  Kind kind() const { return kind_; }
  const std::string& table() const { return table_; }
  const std::string& column() const { return column_; }
  // The column's display label in the dataset that ran the statement; empty
  // when that dataset declares none.
  const std::string& columnLabel() const { return columnLabel_; }
  // Characters the column holds (a text column); 0 when unknown.
  int columnWidth() const { return columnWidth_; }
  void describeColumn(std::string label, int width);

 private:
  Kind kind_;
  std::string table_;
  std::string column_;
  std::string columnLabel_;
  int columnWidth_ = 0;
};

// A value could not be read as the asked kind.
class ConversionError : public DataError {
 public:
  using DataError::DataError;
};

// Text (typed, as a rule) could not be read as the asked kind: a number or a
// date; what() names both kinds.
class UnreadableTextError : public ConversionError {
 public:
  using ConversionError::ConversionError;
};

// Typed text is not an amount of the money type; what() says which rule it
// broke, and reason() lets the application word it.
class InvalidAmountError : public ConversionError {
 public:
  enum class Reason { NotANumber, TooManyDecimals, OutOfRange };
  InvalidAmountError(Reason reason, const std::string& text);
  Reason reason() const { return reason_; }

 private:
  Reason reason_;
};

// A generated update or delete found its row no longer as it was read:
// another session changed or deleted it since. Nothing was written.
class RowChangedError : public DataError {
 public:
  using DataError::DataError;
};

// Raised by a record event to cancel the operation without any message.
class Abort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

// Where a data error arose, on one line for the log, such as
// `dataset "UniQuery1", statement "select ..."`; empty for any other error
// and for a data error that no dataset has claimed.
std::string errorOrigin(const std::exception& error);

}  // namespace data
