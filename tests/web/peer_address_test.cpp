// The client address behind the trusted proxy: only the hop the proxy added
// is believed, whatever the client wrote before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/http/peer_address.h"

namespace {

// forwardedClientAddress reads the header only when the peer equals the configured proxy. It then
// takes the last comma-separated entry of the last header line. When that last entry is blank, a
// trailing comma, not an address, or host with port, it falls back to the peer, and it never skips
// back to an earlier entry.
TEST(ForwardedClientAddress, OnlyTheLastHopOfTheTrustedProxyIsBelieved) {
  struct Case {
    const char* what;
    const char* peer;
    const char* trustedProxy;
    // Each element is one header line, in the order the lines arrived.
    std::vector<std::string_view> lines;
    // This field is the address expected back, in normalised form.
    const char* client;
  };
  // Results are normalised: IPv6 is lowercased and compressed, and an IPv4-mapped address becomes
  // plain IPv4. A mapped peer matches a proxy configured as plain IPv4.
  const Case cases[] = {
      {"no proxy configured", "198.51.100.7", "", {"127.0.0.1"}, "198.51.100.7"},
      {"peer not the proxy", "198.51.100.7", "127.0.0.1", {"127.0.0.1"}, "198.51.100.7"},
      {"proxy without a header", "127.0.0.1", "127.0.0.1", {}, "127.0.0.1"},
      {"one line", "127.0.0.1", "127.0.0.1", {"203.0.113.5"}, "203.0.113.5"},
      {"a chain", "127.0.0.1", "127.0.0.1", {"203.0.113.5, 198.51.100.7"}, "198.51.100.7"},
      {"spoofed first entry", "127.0.0.1", "127.0.0.1", {"127.0.0.1,198.51.100.7"}, "198.51.100.7"},
      {"the proxy's line after the client's",
       "127.0.0.1",
       "127.0.0.1",
       {"127.0.0.1", "198.51.100.7"},
       "198.51.100.7"},
      {"the other order", "127.0.0.1", "127.0.0.1", {"198.51.100.7", "127.0.0.1"}, "127.0.0.1"},
      {"a chain then a line",
       "127.0.0.1",
       "127.0.0.1",
       {"10.0.0.1, 10.0.0.2", " 203.0.113.5 "},
       "203.0.113.5"},
      {"empty", "127.0.0.1", "127.0.0.1", {""}, "127.0.0.1"},
      {"blank last line", "127.0.0.1", "127.0.0.1", {"198.51.100.7", "  "}, "127.0.0.1"},
      {"trailing comma", "127.0.0.1", "127.0.0.1", {"198.51.100.7,"}, "127.0.0.1"},
      {"garbage last hop", "127.0.0.1", "127.0.0.1", {"198.51.100.7, unknown"}, "127.0.0.1"},
      {"host and port", "127.0.0.1", "127.0.0.1", {"198.51.100.7:4711"}, "127.0.0.1"},
      {"IPv6 client", "127.0.0.1", "127.0.0.1", {"2001:DB8:0:0::1"}, "2001:db8::1"},
      {"IPv4-mapped client", "127.0.0.1", "127.0.0.1", {"::ffff:203.0.113.5"}, "203.0.113.5"},
      {"dual-stack peer", "::ffff:127.0.0.1", "127.0.0.1", {"203.0.113.5"}, "203.0.113.5"},
      {"dual-stack peer, no header", "::ffff:127.0.0.1", "127.0.0.1", {}, "127.0.0.1"},
      {"IPv6 proxy", "::1", "::1", {"127.0.0.1", "203.0.113.5"}, "203.0.113.5"},
  };
  // c.what is printed on a mismatch so that the failing case is named.
  for (const Case& c : cases) {
    EXPECT_EQ(web::forwardedClientAddress(c.peer, c.trustedProxy, c.lines), c.client) << c.what;
  }
}

}  // namespace
