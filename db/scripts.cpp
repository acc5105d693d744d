#include "db/scripts.h"

#include <stdexcept>
#include <string>

#include "db/embedded_scripts.h"

namespace db {
namespace {

std::string_view script(std::string_view name) {
  const EmbeddedFile* file = findEmbeddedFile(name);
  if (!file) throw std::logic_error("Script " + std::string(name) + " is not built in");
  return file->bytes;
}

}  // namespace

std::string_view sqliteSchemaScript() {
  return script("sqlite.sql");
}

std::string_view demoDataScript() {
  return script("demo.sql");
}

}  // namespace db
