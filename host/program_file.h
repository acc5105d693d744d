#pragma once

#include <filesystem>

// The program file as it was started. A name with a folder part (a link's
// folder included) is taken as given; a bare name, which the shell found on
// its search path, is replaced by the running executable's own path, since
// the working folder has nothing to do with where the program lies.
std::filesystem::path programFilePath(const char* argv0);
