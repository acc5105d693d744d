/*
 * Creates a directory with a random name under the system temporary directory and removes it
 * recursively on destruction, ignoring errors so the destructor does not throw. Copying is
 * deleted, so one object alone removes each folder. operator/ builds paths inside it, while
 * writeBytes and readBytes write and read a whole file in binary.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

namespace db_test {

// A new empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
 public:
  TempFolder() {
    std::ostringstream name;
    // Two random_device draws in hex make the name, so parallel runs rarely pick the same folder.
    name << "quendar-db-test-" << std::hex << std::random_device{}() << std::random_device{}();
    path_ = std::filesystem::temp_directory_path() / name.str();
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
  // trunc replaces any earlier contents of the file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // Streams the whole file into the string.
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace db_test
