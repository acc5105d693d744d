// quendar-demo-db: creates the SQLite demo database at the given path when it
// is missing. An existing database is left as it is.
#include <exception>
#include <iostream>

#include "db/demo_database.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quendar-demo-db <database file>\n";
    return 2;
  }
  const std::filesystem::path path = argv[1];
  try {
    if (db::createDemoDatabase(path)) {
      std::cout << "Created the demo database " << path.string() << "\n";
    } else {
      std::cout << "Kept the existing database " << path.string() << "\n";
    }
  } catch (const std::exception& error) {
    std::cerr << "Unable to create the demo database " << path.string() << ": " << error.what()
              << "\n";
    return 1;
  }
  return 0;
}
