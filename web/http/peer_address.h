#pragma once

#include <string>
#include <string_view>

namespace web {

// An address as the server records and compares it: an IPv4 peer seen
// through a dual-stack socket ("::ffff:a.b.c.d") is the IPv4 address, and
// IPv6 addresses take their shortest form. Text that is no address is kept
// as given, without surrounding blanks.
std::string normalisedAddress(std::string_view address);

// Whether two addresses name the same host after normalisation; an empty
// address matches nothing.
bool sameAddress(std::string_view a, std::string_view b);

}  // namespace web
