/*
 * Serves the client files built into the program. The first lookup builds a table that pairs each
 * embedded file with a content type chosen by its extension, and every lookup searches that table
 * by exact name.
 */
#include "web/assets.h"

#include <vector>

#include "web/client_files.h"

namespace web {
namespace {

std::string_view contentTypeOf(std::string_view name) {
  if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
  if (name.ends_with(".css")) return "text/css; charset=utf-8";
  if (name.ends_with(".html")) return "text/html; charset=utf-8";
  if (name.ends_with(".png")) return "image/png";
  return "application/octet-stream";
}

}  // namespace

const Asset* findAsset(std::string_view name) {
  // A function-local static is initialised once, on the first call, even when threads race.
  static const std::vector<Asset> assets = [] {
    std::vector<Asset> list;
    for (const client::EmbeddedFile& file : client::embeddedFiles()) {
      list.push_back({file.name, contentTypeOf(file.name), file.bytes});
    }
    return list;
  }();
  // Linear search; an unknown name returns null.
  for (const Asset& asset : assets) {
    if (asset.name == name) return &asset;
  }
  return nullptr;
}

}  // namespace web
