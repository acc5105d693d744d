#include "web/application.h"

#include <algorithm>
#include <system_error>

#include "web/http/http_server.h"
#include "web/internal/session_table.h"

namespace web {

Application::Application(Registry registry, const std::filesystem::path& programFile)
    : registry_(std::move(registry)) {
  serverModule_ = registry_.makeServerModule();
  serverModule_->firstInit(programFile);
  sessions_ = std::make_unique<SessionTable>(registry_, *serverModule_);
}

Application::~Application() {
  stop();
  sessions_.reset();
}

int Application::start() {
  http_ = std::make_unique<HttpServer>(*sessions_, *serverModule_);
  const int port = http_->bind();
  // Cache folders left by a run that ended without freeing its sessions (a
  // crash, a power cut) may hold pay slips; no session of this run exists
  // yet. Only a server that holds the port clears them, so a second one
  // started by mistake leaves the running server's files alone.
  std::error_code ignored;
  std::filesystem::remove_all(serverModule_->tempFolderPath() / "sessions", ignored);
  serveThread_ = std::thread([this] { http_->serve(); });
  watchThread_ = std::thread([this] { watchIdleSessions(); });
  return port;
}

void Application::run() {
  if (!http_) start();
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return stopping_; });
}

void Application::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ && !serveThread_.joinable()) return;
    stopping_ = true;
  }
  wake_.notify_all();
  if (http_) http_->stop();
  if (serveThread_.joinable()) serveThread_.join();
  if (watchThread_.joinable()) watchThread_.join();
  sessions_->clear();
}

void Application::watchIdleSessions() {
  const auto timeout = std::chrono::milliseconds(serverModule_->settings.sessionTimeoutMs);
  const auto period = std::clamp<std::chrono::milliseconds>(
      timeout / 4, std::chrono::milliseconds(20), std::chrono::milliseconds(1000));
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, period, [this] { return stopping_; })) {
    lock.unlock();
    sessions_->removeIdle(Session::Clock::now(), timeout);
    lock.lock();
  }
}

}  // namespace web
