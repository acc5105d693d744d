#pragma once

#include <string>

#include "session/session_settings.h"

// True when a client at the address may use the database settings page: the
// address is one of the settings' settingsPageAddresses (an IPv4 address
// written as IPv6-mapped counts as the IPv4 address).
bool settingsPageAllowed(const SessionSettings& settings, std::string address);

class TUniMainModule;

// The same for the client of the session that runs the handler.
bool settingsPageAllowed(const TUniMainModule& module);
