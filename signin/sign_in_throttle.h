#pragma once

#include <string>

#include "session/session_settings.h"

// Guessing passwords: after repeated failed sign-ins for one login name or
// from one client address, further attempts for it are refused at once,
// without the password being checked, until a wait has passed (the server
// module's signInThrottle settings). Every failure is logged with the login
// name and the client address, never the password. The count is the one the
// session settings point to (none: no throttling).

// True when the attempt must wait; the user is then told how long.
bool signInMustWait(const SessionSettings& settings, const std::string& login);
// Records a failed sign-in of the current session's client.
void noteSignInFailed(const SessionSettings& settings, const std::string& login);
// A success forgets the failures of the login name and of the address.
void noteSignedIn(const SessionSettings& settings, const std::string& login);

// The text that tells how long to wait, in whole seconds (at least one).
std::string signInWaitMessage(long long waitMs);
