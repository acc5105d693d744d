#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace web {

// An address as the server records and compares it: an IPv4 peer seen
// through a dual-stack socket ("::ffff:a.b.c.d") is the IPv4 address, and
// IPv6 addresses take their shortest form. Text that is no address is kept
// as given, without surrounding blanks.
std::string normalisedAddress(std::string_view address);

// Whether two addresses name the same host after normalisation; an empty
// address matches nothing.
bool sameAddress(std::string_view a, std::string_view b);

// The client a request comes from, given the connection's peer, the trusted
// proxy (empty: none) and the request's X-Forwarded-For header lines in the
// order received. Only the trusted proxy is believed, and only for the hop
// it added itself: the last entry of all lines taken together (a proxy adds
// its own line or extends the last one; whatever comes before is the
// client's word). A last entry that is no address leaves the peer.
std::string forwardedClientAddress(std::string_view peer, std::string_view trustedProxy,
                                   const std::vector<std::string_view>& forwardedFor);

}  // namespace web
