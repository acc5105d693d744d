/*
 * Decides whether the current client may use the settings page by exact match of its address
 * against the settings' list.
 */
#include "session/server_access.h"

#include <algorithm>

#include "session/main_module.h"
#include "web/framework.h"

bool settingsPageAllowed(const SessionSettings& settings, std::string address) {
  constexpr std::string_view kMappedPrefix = "::ffff:";
  if (address.starts_with(kMappedPrefix) && address.find('.') != std::string::npos) {
    address.erase(0, kMappedPrefix.size());
  }
  const auto& allowed = settings.settingsPageAddresses;
  return std::find(allowed.begin(), allowed.end(), address) != allowed.end();
}

bool settingsPageAllowed(const TUniMainModule& module) {
  return settingsPageAllowed(module.settings(), web::clientAddress());
}
