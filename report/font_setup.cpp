/*
 * Builds Pango font maps tied to fontconfig configurations and checks which families those
 * configurations resolve. Each configuration is built once per file path and shared by the
 * process, while font maps are kept per thread. setupMutex serialises every creation of either.
 * acceptedFamilies and fontStandIns read the file's alias entries directly as XML, and drawnFamily
 * asks Pango which family a request really resolves to.
 */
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
  // Entries are never freed and live for the process. The map is only touched under setupMutex,
  // which both callers hold.
  static std::map<std::string, FcConfig*> configs;
  auto it = configs.find(file.string());
  if (it != configs.end()) return it->second;
  // Starts from the host's configuration and fonts, then parses the file on top. On failure the
  // half-built configuration is destroyed and nothing is cached, so a later call tries again.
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
  // Found in this thread's cache, no lock is needed; only creating a map takes the process-wide
  // lock.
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
  // With no file, or a file that fails to load, only the family itself is accepted.
  if (fontConfigFile.empty()) return families;
  pugi::xml_document document;
  if (!document.load_file(fontConfigFile.c_str())) return families;
  for (pugi::xml_node alias : document.child("fontconfig").children("alias")) {
    if (family != alias.child("family").text().as_string()) continue;
    // Families follow every matching alias in file order, and within one alias the prefer, accept
    // and default lists in turn; duplicates are kept.
    for (const char* role : {"prefer", "accept", "default"}) {
      for (pugi::xml_node other : alias.child(role).children("family")) {
        families.push_back(other.text().as_string());
      }
    }
  }
  return families;
}

std::string drawnFamily(const std::filesystem::path& fontConfigFile, const std::string& family) {
  // The lock covers the whole call, since it creates a font map and may build the shared
  // configuration.
  std::lock_guard lock(setupMutex());
  // A font map of its own, given back at once: the thread keeps nothing.
  std::unique_ptr<PangoFontMap, UnrefFontMap> map(
      pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
  if (!map) throw std::runtime_error("No FreeType font map is available");
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map.get()), sharedConfig(fontConfigFile));
  std::unique_ptr<PangoContext, void (*)(gpointer)> context(
      pango_font_map_create_context(map.get()), g_object_unref);
  std::unique_ptr<PangoFontDescription, void (*)(PangoFontDescription*)> wanted(
      pango_font_description_new(), pango_font_description_free);
  pango_font_description_set_family(wanted.get(), family.c_str());
  // A concrete size is set so the request is complete; only the family of the loaded font is read
  // back.
  pango_font_description_set_size(wanted.get(), 12 * PANGO_SCALE);
  std::unique_ptr<PangoFont, void (*)(gpointer)> font(
      pango_font_map_load_font(map.get(), context.get(), wanted.get()), g_object_unref);
  // No font loaded at all gives an empty name.
  if (!font) return "";
  std::unique_ptr<PangoFontDescription, void (*)(PangoFontDescription*)> described(
      pango_font_describe(font.get()), pango_font_description_free);
  const char* name = pango_font_description_get_family(described.get());
  return name ? name : "";
}

std::vector<FontStandIn> fontStandIns(const std::filesystem::path& fontConfigFile) {
  std::vector<FontStandIn> standIns;
  pugi::xml_document document;
  if (!document.load_file(fontConfigFile.c_str())) return standIns;
  for (pugi::xml_node alias : document.child("fontconfig").children("alias")) {
    const std::string family = alias.child("family").text().as_string();
    // Aliases without a family are skipped. A family named by several aliases is checked once for
    // each and may be listed more than once.
    if (family.empty()) continue;
    const std::string drawn = drawnFamily(fontConfigFile, family);
    if (drawn != family) standIns.push_back({family, drawn});
  }
  return standIns;
}

}  // namespace report
