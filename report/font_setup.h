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

// The installed family that text asking for a family is drawn with under a
// configuration file: the family itself where it is installed, otherwise a
// stand-in ("" when nothing at all is installed).
std::string drawnFamily(const std::filesystem::path& fontConfigFile, const std::string& family);

// A family that a configuration file's <alias> entries name, not installed,
// and the family drawn in its place.
struct FontStandIn {
  std::string family;
  std::string standIn;
};

// Every family the configuration file provides stand-ins for that is not
// installed on this host, with the family drawn instead, in file order.
std::vector<FontStandIn> fontStandIns(const std::filesystem::path& fontConfigFile);

}  // namespace report
