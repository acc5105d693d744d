/*
 * Turns argv[0] into an absolute program path; a bare name uses /proc/self/exe, and the working
 * folder only when that link cannot be read.
 */
#include "host/program_file.h"

#include <system_error>

std::filesystem::path programFilePath(const char* argv0) {
  const std::filesystem::path given(argv0 ? argv0 : "");
  if (given.has_parent_path()) return std::filesystem::absolute(given);
  std::error_code ec;
  const std::filesystem::path running = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && running.is_absolute()) return running;
  return std::filesystem::absolute(given);
}
