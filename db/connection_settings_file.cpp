/*
 * Maps the SECURITY section of the installation's INI settings file to connection settings and to
 * the sign-in page's text fields. Each call loads or updates the file through IniFile. read fills
 * absent keys with defaults for a live connection, while readFields and writeFields carry the
 * page's five keys as raw text.
 */
#include "db/connection_settings_file.h"

#include "db/ini_file.h"

namespace db {

std::filesystem::path ConnectionSettingsFile::locationIn(const std::filesystem::path& filesFolder) {
  // For example, "/srv/files" gives "/srv/files/etc/zarer.ini".
  return filesFolder / "etc" / "zarer.ini";
}

bool ConnectionSettingsFile::exists() const {
  return IniFile::exists(path_);
}

ConnectionSettings ConnectionSettingsFile::read(std::string_view defaultPassword) const {
  IniFile file = IniFile::load(path_);
  ConnectionSettings settings;
  settings.server = file.readString(kSection, "DB_SERVER", kDefaultServer);
  settings.database = file.readString(kSection, "DB_NAME", kDefaultDatabase);
  settings.userName = file.readString(kSection, "USERNAME", kDefaultUserName);
  settings.password = file.readString(kSection, "PASSWORD", defaultPassword);
  // The port goes through parseSettingsInteger, so "1433", "0x599" and "$599" all give 1433. Text
  // that is no number falls back to kDefaultPort.
  settings.port = file.readInteger(kSection, "DB_PORT", kDefaultPort);
  settings.providerName = file.readString(kSection, "PROVIDER", kDefaultProvider);
  return settings;
}

ConnectionSettingsFields ConnectionSettingsFile::readFields() const {
  IniFile file = IniFile::load(path_);
  // Defaults are "" here rather than read()'s defaults, so the page shows an absent key as blank.
  return {file.readString(kSection, "DB_SERVER", ""), file.readString(kSection, "DB_NAME", ""),
          file.readString(kSection, "USERNAME", ""), file.readString(kSection, "PASSWORD", ""),
          file.readString(kSection, "DB_PORT", "")};
}

void ConnectionSettingsFile::writeFields(const ConnectionSettingsFields& fields) const {
  IniFile::update(path_, [&fields](IniFile& file) {
    file.writeString(kSection, "DB_SERVER", fields.server);
    file.writeString(kSection, "DB_NAME", fields.database);
    file.writeString(kSection, "USERNAME", fields.user);
    file.writeString(kSection, "PASSWORD", fields.password);
    file.writeString(kSection, "DB_PORT", fields.port);
  });
}

std::filesystem::path sqliteDatabasePath(std::string_view databaseName,
                                         const std::filesystem::path& filesFolder) {
  std::filesystem::path name{std::string(databaseName)};
  // For example, "demo.db" under "/srv/files" gives "/srv/files/demo.db".
  return name.is_absolute() ? name : filesFolder / name;
}

}  // namespace db
