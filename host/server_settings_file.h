#pragma once

#include <filesystem>

class TUniServerModule;

// Applies an installation's server settings file (JSON) to the server module.
// Keys that are absent keep their defaults; a file that cannot be read or
// has a value of the wrong kind raises std::runtime_error naming the key.
// Recognised keys: port, ssl {enabled, certFile, keyFile, rootCertFile},
// sessionTimeoutMs, workerThreads, maxSessions, maxAnonymousSessions,
// trustedProxy, bindAddress, signInThrottle {maxFailures, windowSeconds,
// firstWaitMs, longestWaitMs}, format {thousandSeparator, decimalSeparator,
// currencyString}, odbcDriver, connection {provider, server, database,
// userName, password, port}, databasePassword, settingsPageAddresses,
// organisationName, organisationShortName, bankFile {companyId, debitAccount,
// branch, senderName}.
void applyServerSettingsFile(const std::filesystem::path& file, TUniServerModule& module);
