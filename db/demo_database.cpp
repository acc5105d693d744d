#include "db/demo_database.h"

#include <random>
#include <sstream>
#include <string>

#include "data/connection.h"
#include "db/scripts.h"

namespace db {
namespace {

std::filesystem::path buildingPath(const std::filesystem::path& path) {
  std::ostringstream name;
  name << path.filename().string() << ".building-" << std::hex << std::random_device{}();
  return path.parent_path() / name.str();
}

void buildDatabase(const std::filesystem::path& file,
                   const std::function<void(data::Connection&)>& fill) {
  data::Connection connection;
  connection.setProviderName(data::Connection::kSqlite);
  connection.setDatabase(file.string());
  connection.connect();
  fill(connection);
  connection.disconnect();
}

// Moves the finished file to path unless a file appeared there meanwhile.
// A hard link never replaces an existing file; where links are not
// supported, a rename after a last check does.
bool moveIntoPlace(const std::filesystem::path& built, const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::create_hard_link(built, path, error);
  if (!error) {
    std::filesystem::remove(built, error);
    return true;
  }
  if (std::filesystem::exists(path)) {
    std::filesystem::remove(built, error);
    return false;
  }
  std::filesystem::rename(built, path);
  return true;
}

}  // namespace

void createSqliteSchema(data::Connection& connection) {
  connection.executeScript(std::string(sqliteSchemaScript()));
}

void loadDemoData(data::Connection& connection) {
  connection.executeScript(std::string(demoDataScript()));
}

bool createSqliteDatabase(const std::filesystem::path& path,
                          const std::function<void(data::Connection&)>& fill) {
  if (std::filesystem::exists(path)) return false;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  const std::filesystem::path built = buildingPath(path);
  try {
    buildDatabase(built, fill);
    return moveIntoPlace(built, path);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(built, ignored);
    // Whatever journal SQLite left beside the unfinished file goes with it.
    for (const char* journal : {"-journal", "-wal", "-shm"})
      std::filesystem::remove(built.string() + journal, ignored);
    throw;
  }
}

bool createDemoDatabase(const std::filesystem::path& path) {
  return createSqliteDatabase(path, [](data::Connection& connection) {
    createSqliteSchema(connection);
    loadDemoData(connection);
  });
}

}  // namespace db
