#include "web/application.h"

#include <algorithm>
#include <future>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "web/http/http_server.h"
#include "web/internal/session_table.h"

namespace web {

// Shared with whoever may ask for a stop, so that asking late is harmless.
struct Application::StopRequest {
  void ask() {
    std::call_once(once, [this] { asked.set_value(); });
  }
  std::once_flag once;
  std::promise<void> asked;
};

Application::Application(Registry registry, const std::filesystem::path& programFile)
    : registry_(std::move(registry)), stopRequest_(std::make_shared<StopRequest>()) {
  serverModule_ = registry_.makeServerModule();
  serverModule_->firstInit(programFile);
  sessions_ = std::make_unique<SessionTable>(registry_, *serverModule_);
}

Application::~Application() {
  stop();
  sessions_.reset();
}

int Application::start() {
  return startServing(false);
}

int Application::startServing(bool watchSignals) {
  if (http_) throw std::logic_error("the application serves already");
  http_ = std::make_unique<HttpServer>(*sessions_, *serverModule_);
  if (watchSignals) http_->watchStopSignals([request = stopRequest_] { request->ask(); });
  const int port = http_->bind();
  // Cache folders left by a run that ended without freeing its sessions (a
  // crash, a power cut) may hold pay slips; no session of this run exists
  // yet. Only a server that holds the port clears them, so a second one
  // started by mistake leaves the running server's files alone.
  std::error_code ignored;
  std::filesystem::remove_all(serverModule_->tempFolderPath() / "sessions", ignored);
  http_->start();
  const auto timeout = std::chrono::milliseconds(serverModule_->settings.sessionTimeoutMs);
  const auto period = std::clamp<std::chrono::milliseconds>(
      timeout / 4, std::chrono::milliseconds(20), std::chrono::milliseconds(1000));
  http_->repeat(period, [this, timeout] { sessions_->removeIdle(Session::Clock::now(), timeout); });
  return port;
}

void Application::run(const std::function<void(int port)>& serving) {
  std::future<void> asked = stopRequest_->asked.get_future();
  const int port = startServing(true);
  serverModule_->log().write("Server started on port " + std::to_string(port));
  serving(port);
  asked.wait();
  serverModule_->log().write("Server stopping");
  stop();
}

std::function<void()> Application::stopRequest() const {
  return [request = stopRequest_] { request->ask(); };
}

void Application::stop() {
  if (http_) http_->stop();
  sessions_->clear();
}

}  // namespace web
