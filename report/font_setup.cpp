#include "report/font_setup.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>
#include <pugixml.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace report {
namespace {

std::mutex& setupMutex() {
  static std::mutex mutex;
  return mutex;
}

// One configuration per file for the whole process; fontconfig reads a
// finished configuration safely from several threads.
FcConfig* sharedConfig(const std::filesystem::path& file) {
  static std::map<std::string, FcConfig*> configs;
  auto it = configs.find(file.string());
  if (it != configs.end()) return it->second;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) throw std::runtime_error("The host's font configuration cannot be loaded");
  if (!file.empty() &&
      !FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue)) {
    FcConfigDestroy(config);
    throw std::runtime_error("Font configuration " + file.string() + " cannot be loaded");
  }
  configs.emplace(file.string(), config);
  return config;
}

struct UnrefFontMap {
  void operator()(PangoFontMap* map) const { g_object_unref(map); }
};

}  // namespace

PangoFontMap* threadFontMap(const std::filesystem::path& fontConfigFile) {
  thread_local std::map<std::string, std::unique_ptr<PangoFontMap, UnrefFontMap>> maps;
  auto it = maps.find(fontConfigFile.string());
  if (it != maps.end()) return it->second.get();
  std::lock_guard lock(setupMutex());
  FcConfig* config = sharedConfig(fontConfigFile);
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (!map) throw std::runtime_error("No FreeType font map is available");
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
  maps.emplace(fontConfigFile.string(), std::unique_ptr<PangoFontMap, UnrefFontMap>(map));
  return map;
}

std::vector<std::string> acceptedFamilies(const std::filesystem::path& fontConfigFile,
                                          const std::string& family) {
  std::vector<std::string> families{family};
  if (fontConfigFile.empty()) return families;
  pugi::xml_document document;
  if (!document.load_file(fontConfigFile.c_str())) return families;
  for (pugi::xml_node alias : document.child("fontconfig").children("alias")) {
    if (family != alias.child("family").text().as_string()) continue;
    for (const char* role : {"prefer", "accept", "default"}) {
      for (pugi::xml_node other : alias.child(role).children("family")) {
        families.push_back(other.text().as_string());
      }
    }
  }
  return families;
}

}  // namespace report
