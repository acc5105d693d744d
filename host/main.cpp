// The Quendar Salary server: registers the application's classes and serves
// the browser sessions until it is told to stop.
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <thread>

#include "host/program_file.h"
#include "host/register_classes.h"
#include "host/server_module.h"
#include "web/application.h"

namespace {

std::atomic<bool> gStopRequested{false};

void requestStop(int) {
  gStopRequested = true;
}

}  // namespace

int main(int, char** argv) {
  try {
    // The start folder is the folder of the program file as it was started
    // (a link to the program makes the link's folder the start folder).
    const std::filesystem::path program = programFilePath(argv[0]);
    web::Application app(applicationClasses(), program);
    // Handlers first: a stop asked for as soon as the port shows still ends
    // through a normal exit.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    const int port = app.start();
    app.serverModule().log().write("Server started on port " + std::to_string(port));
    std::cout << "Serving on port " << port << std::endl;
    while (!gStopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    app.serverModule().log().write("Server stopping");
    app.stop();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "quendar-salary: " << e.what() << std::endl;
    return 1;
  }
}
