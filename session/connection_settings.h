#pragma once

#include <filesystem>

class TUniMainModule;
namespace web {
class ServerModule;
}

// The server's connection settings file: files folder + "etc/zarer.ini",
// built anew at every call.
std::filesystem::path connectionSettingsFilePath(const web::ServerModule& server);

// Writes "No conf file ->" followed by the full path to the server log.
void logMissingSettingsFile(web::ServerModule& server, const std::filesystem::path& path);

// Re-points the session's connection at the settings file and connects.
// Missing file: logs it, leaves the connection as it was and returns false.
// A connection that fails to open is left disconnected and gives false;
// errors reading the file pass to the caller.
bool LoadConnectionSettings(TUniMainModule& module);
