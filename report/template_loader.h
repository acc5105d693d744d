#pragma once

#include <filesystem>
#include <stdexcept>

#include "report/design.h"

namespace report {

// A template file that is missing or cannot be read as a template; what()
// names the file and the fault.
class TemplateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a template file into a design; picture paths are resolved against the
// file's folder. Throws TemplateError when the file is missing or malformed.
Design loadTemplate(const std::filesystem::path& file);

}  // namespace report
