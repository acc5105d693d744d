#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace web {

// Hex text of bytes from the system's cryptographic generator; throws when
// the generator fails (never falls back to a weak source).
std::string randomHex(std::size_t bytes);

// Compares two secrets in time that depends only on their lengths.
bool secretsEqual(std::string_view a, std::string_view b);

}  // namespace web
