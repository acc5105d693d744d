#include "data/providers/odbc/sql_server_connection_string.h"

#include <cctype>

namespace data::odbc {

std::string quoteConnectionValue(std::string_view value) {
  bool needsBraces = !value.empty() && (value.front() == ' ' || value.back() == ' ');
  for (char c : value)
    if (c == ';' || c == '{' || c == '}' || c == '=') needsBraces = true;
  if (!needsBraces) return std::string(value);
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  out += '}';
  return out;
}

std::string sqlServerConnectionString(const SqlServerSettings& s) {
  std::string server = s.server.empty() ? "localhost" : s.server;
  std::string driver;
  for (char c : s.driver) driver += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool freeTds = driver.find("freetds") != std::string::npos;
  // A named instance ("host\instance") is found through the server's browser
  // service: a port would win over the name and reach the default instance,
  // and the settings always carry one (1433 when none is written).
  const bool namedInstance = server.find('\\') != std::string::npos;
  const bool usePort = s.port > 0 && !namedInstance;
  // FreeTDS takes the port as its own key; Microsoft's drivers read "host,port".
  if (usePort && !freeTds) server += "," + std::to_string(s.port);
  std::string out = "DRIVER=" + quoteConnectionValue(s.driver) + ";SERVER=";
  out += quoteConnectionValue(server);
  if (usePort && freeTds) out += ";PORT=" + std::to_string(s.port);
  out += ";DATABASE=" + quoteConnectionValue(s.database);
  out += ";UID=" + quoteConnectionValue(s.userName);
  out += ";PWD=" + quoteConnectionValue(s.password);
  out += ";TDS_Version=7.4;ClientCharset=UTF-8";
  return out;
}

}  // namespace data::odbc
