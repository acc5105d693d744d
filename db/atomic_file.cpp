#include "db/atomic_file.h"

#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

namespace db {
namespace {

// A name beside the target that no other save, in this process or another,
// picks at the same time.
std::filesystem::path newSiblingPath(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  static const unsigned processSalt = std::random_device{}();
  std::ostringstream name;
  name << path.filename().string() << ".saving-" << std::hex << processSalt << '-' << ++counter;
  return path.parent_path() / name.str();
}

}  // namespace

std::string readWholeFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw SettingsFileError("Unable to read " + path.string());
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  if (!in.is_open() || (!(bytes << in.rdbuf()) && in.peek() != std::ifstream::traits_type::eof())) {
    throw SettingsFileError("Unable to read " + path.string());
  }
  return bytes.str();
}

void replaceFileAtomically(const std::filesystem::path& path, std::string_view content) {
  const std::filesystem::path fresh = newSiblingPath(path);
  // The settings file holds a password in plain text: the new file takes the
  // old one's permissions before any content goes in, so a save never makes
  // it readable to more users than the installation allowed.
  std::error_code statusError;
  const std::filesystem::file_status old = std::filesystem::status(path, statusError);
  const bool keepPermissions = !statusError && std::filesystem::is_regular_file(old);
  bool written = false;
  {
    std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
    std::error_code permissionError;
    if (out && keepPermissions) {
      std::filesystem::permissions(fresh, old.permissions(), std::filesystem::perm_options::replace,
                                   permissionError);
    }
    if (out && !permissionError) {
      out.write(content.data(), static_cast<std::streamsize>(content.size()));
      out.close();
      written = !out.fail();
    }
  }
  std::error_code error;
  if (written) std::filesystem::rename(fresh, path, error);
  if (!written || error) {
    std::filesystem::remove(fresh, error);
    throw SettingsFileError("Unable to write to " + path.string());
  }
}

}  // namespace db
