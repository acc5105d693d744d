#pragma once

#include <string>
#include <string_view>

namespace data::odbc {

// What a SQL Server connection needs; the driver is a setting so that an
// installation can name another ODBC driver than FreeTDS.
struct SqlServerSettings {
  std::string driver = "FreeTDS";
  std::string server;  // "host" or "host\instance"; empty means the local host
  int port = 0;        // 0: the driver's default (or the instance's port)
  std::string database;
  std::string userName;
  std::string password;
};

// Quotes one connection-string value: values with ';', '{', '}', '=' or outer
// blanks are braced, with '}' doubled inside the braces.
std::string quoteConnectionValue(std::string_view value);

// Builds the ODBC connection string (TDS 7.4, UTF-8 client character set).
std::string sqlServerConnectionString(const SqlServerSettings& settings);

}  // namespace data::odbc
