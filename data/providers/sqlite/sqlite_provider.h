#pragma once

#include <memory>
#include <string>

#include "data/provider.h"

namespace data::sqlite {

// Opens the SQLite database file at the given path. A missing file is refused
// unless createIfMissing: a mistyped or hostile name must not leave new files.
// A file database is opened in write-ahead-log mode; the connections of this
// process to one file take turns for their writes.
std::unique_ptr<ProviderSession> open(const std::string& databaseFile, bool createIfMissing);

// How many times a connection of this process waited for a database lock
// held elsewhere, since the process started.
long busyWaits();

}  // namespace data::sqlite
