#pragma once

#include <memory>
#include <string>

#include "data/provider.h"

namespace data::sqlite {

// Opens (creating when missing) the SQLite database file at the given path.
std::unique_ptr<ProviderSession> open(const std::string& databaseFile);

}  // namespace data::sqlite
