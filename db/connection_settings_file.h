#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace db {

// Where and how a session's connection reaches the database.
struct ConnectionSettings {
  std::string server;
  std::string database;
  std::string userName;
  std::string password;
  int port = 0;
  std::string providerName;
};

// The five fields of the sign-in form's database settings page, as text.
struct ConnectionSettingsFields {
  std::string server;
  std::string database;
  std::string user;
  std::string password;
  std::string port;
};

// The installation's settings file, files folder + etc/zarer.ini, section
// "SECURITY". Each call opens the file anew; nothing is cached or logged.
class ConnectionSettingsFile {
 public:
  static constexpr const char* kSection = "SECURITY";
  static constexpr const char* kDefaultServer = "localhost";
  static constexpr const char* kDefaultDatabase = "QuendarDB";
  static constexpr const char* kDefaultUserName = "sa";
  static constexpr int kDefaultPort = 1433;
  static constexpr const char* kDefaultProvider = "SQL Server";

  // The settings file's place under a files folder.
  static std::filesystem::path locationIn(const std::filesystem::path& filesFolder);

  explicit ConnectionSettingsFile(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& path() const { return path_; }
  // True when the file is there; the program never creates it.
  bool exists() const;

  // The connection settings, each key's default applying only when the key is
  // absent. defaultPassword comes from the server's settings. Throws
  // SettingsFileError when the file cannot be read.
  ConnectionSettings read(std::string_view defaultPassword) const;
  // The five page fields, "" for an absent key; DB_PORT as written.
  ConnectionSettingsFields readFields() const;
  // Writes DB_SERVER, DB_NAME, USERNAME, PASSWORD and DB_PORT as typed, in that
  // order, in one atomic save that keeps the rest of the file. Throws
  // SettingsFileError "Unable to write to <path>" (file unchanged) on failure
  // and std::invalid_argument for a field holding a line break.
  void writeFields(const ConnectionSettingsFields& fields) const;

 private:
  std::filesystem::path path_;
};

// The database file that DB_NAME names for the SQLite provider: an absolute
// path as it stands, a relative one under the files folder.
std::filesystem::path sqliteDatabasePath(std::string_view databaseName,
                                         const std::filesystem::path& filesFolder);

}  // namespace db
