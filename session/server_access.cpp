#include "session/server_access.h"

#include <algorithm>

#include "web/internal/session.h"

const TUniServerModule* sessionServerModule() {
  web::Session* session = web::Session::current();
  return session ? dynamic_cast<const TUniServerModule*>(&session->server()) : nullptr;
}

bool settingsPageAllowed() {
  const TUniServerModule* server = sessionServerModule();
  if (!server || !web::Session::current()) return false;
  std::string address = web::clientAddress();
  constexpr std::string_view kMappedPrefix = "::ffff:";
  if (address.starts_with(kMappedPrefix) && address.find('.') != std::string::npos) {
    address.erase(0, kMappedPrefix.size());
  }
  const auto& allowed = server->settingsPageAddresses;
  return std::find(allowed.begin(), allowed.end(), address) != allowed.end();
}
