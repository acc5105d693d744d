// A server with the test forms on an ephemeral port for the browser tests.
// Prints "Serving on port N" and stops on SIGTERM or when stdin closes.
#include <iostream>
#include <string>

#include "test_forms.h"
#include "web/application.h"

int main(int, char** argv) {
  web::Application app(testforms::registry(), std::filesystem::absolute(argv[0]));
  app.serverModule().settings.port = 0;
  app.serverModule().settings.bindAddress = "127.0.0.1";
  const int port = app.start();
  std::cout << "Serving on port " << port << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  app.stop();
  return 0;
}
