#pragma once

#include <filesystem>
#include <string>
#include <vector>

typedef struct _PangoFontMap PangoFontMap;

namespace report {

// The font map of the calling thread for a fontconfig file loaded on top of
// the host's configuration (empty path: the host's alone). Font maps are not
// safe to share between threads or to create concurrently, so each thread gets
// its own, made under a process-wide lock, and keeps it for later exports.
PangoFontMap* threadFontMap(const std::filesystem::path& fontConfigFile);

// The families a configuration file lets stand in for a family, read from its
// <alias> entries; the family itself comes first.
std::vector<std::string> acceptedFamilies(const std::filesystem::path& fontConfigFile,
                                          const std::string& family);

}  // namespace report
