#pragma once

#include <memory>
#include <string>

#include "data/provider.h"

namespace data::sqlite {

// Opens the SQLite database file at the given path. A missing file is refused
// unless createIfMissing: a mistyped or hostile name must not leave new files.
std::unique_ptr<ProviderSession> open(const std::string& databaseFile, bool createIfMissing);

}  // namespace data::sqlite
