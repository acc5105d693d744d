#pragma once

#include <string>

#include "host/server_module.h"

// The program's server module of the session in which the calling code runs
// (null outside a web session or under another kind of server module).
const TUniServerModule* sessionServerModule();

// True when the current session's client may use the database settings page:
// its address is one of the server's settingsPageAddresses (an IPv4 address
// written as IPv6-mapped counts as the IPv4 address).
bool settingsPageAllowed();
