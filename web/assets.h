#pragma once

#include <string_view>

namespace web {

// A file of the browser client, built into the program.
struct Asset {
  std::string_view name;
  std::string_view contentType;
  std::string_view body;
};

// The client file with that name (such as "app.js"), or null.
const Asset* findAsset(std::string_view name);

}  // namespace web
