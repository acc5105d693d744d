#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "data/format.h"
#include "web/server_log.h"

namespace web {

// Secure HTTP settings: the certificate files are looked up in the start
// folder unless their names are absolute.
struct SslOptions {
  bool enabled = false;
  std::string rootCertFile = "root.pem";
  std::string certFile = "cert.pem";
  std::string keyFile = "key.pem";
};

// Settings of the HTTP server and its sessions.
struct ServerSettings {
  int port = 8077;
  // Empty: all local addresses, IPv6 and IPv4 where the host has both.
  std::string bindAddress;
  // Workers run the sessions' requests; a waiting connection holds none.
  int workerThreads = 32;
  // A kept-alive connection with no new request is closed after this.
  int keepAliveSeconds = 3;
  // A client must send a request's head, and then its body, within these.
  int headerTimeoutMs = 10000;
  int bodyTimeoutMs = 30000;
  int tlsHandshakeTimeoutMs = 10000;
  // Open connections one peer address may hold (the trusted proxy excepted).
  int maxConnectionsPerAddress = 64;
  int sessionTimeoutMs = 600000;
  // New pages are refused while this many sessions live (a flood of page
  // requests must not exhaust the server's memory).
  int maxSessions = 2000;
  // Sessions nobody has signed in to that may live at once, below
  // maxSessions: a newcomer beyond it ends the oldest of them, so pages
  // fetched from many addresses never crowd out those who work.
  int maxAnonymousSessions = 1000;
  int requestTimeoutMs = 30000;
  SslOptions ssl;
  std::string title = "New Application";
  std::string filesFolder = "files/";
  std::string tempFolder = "temp/";
  std::string serverRoot;
  std::string connectionErrorMessage = "Connection Error";
  std::string connectionRetryMessage = "Retrying...";
  // The address of a reverse proxy whose forwarded-for header is believed;
  // empty: the connection's peer address is the client address.
  std::string trustedProxy;
  // How numbers, amounts and dates show; every session is given these.
  data::FormatSettings formatSettings;
};

// The process-wide server object the application derives its server module
// from. Owns the settings, the folders and the log.
class ServerModule {
 public:
  ServerModule() = default;
  virtual ~ServerModule() = default;
  ServerModule(const ServerModule&) = delete;
  ServerModule& operator=(const ServerModule&) = delete;

  ServerSettings settings;

  // Records the start folder (the program file's folder) and the program
  // file's name, and opens the log under the start folder. Derived modules
  // may then read their own settings.
  virtual void firstInit(const std::filesystem::path& programFile);

  // The folder that holds the program, with a trailing separator.
  const std::string& startPath() const { return startPath_; }
  // The server's files folder, absolute, with a trailing separator.
  std::string filesFolderPath() const;
  // The folder for temporary files (session caches), absolute.
  std::filesystem::path tempFolderPath() const;
  const std::string& serverName() const { return serverName_; }
  ServerLog& log() { return log_; }

 private:
  std::string startPath_;
  std::string serverName_;
  ServerLog log_;
};

}  // namespace web
