// The Quendar Salary server: registers the application's classes and serves
// the browser sessions until it is told to stop.
#include <filesystem>
#include <iostream>

#include "host/program_file.h"
#include "host/register_classes.h"
#include "host/server_module.h"
#include "web/application.h"

int main(int, char** argv) {
  try {
    // The start folder is the folder of the program file as it was started
    // (a link to the program makes the link's folder the start folder).
    const std::filesystem::path program = programFilePath(argv[0]);
    web::Application app(applicationClasses(), program);
    app.run([](int port) { std::cout << "Serving on port " << port << std::endl; });
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "quendar-salary: " << e.what() << std::endl;
    return 1;
  }
}
