/*
 * Normalises address text with asio's parser so that mapped IPv4 and IPv6 spellings compare equal,
 * and takes a client address from X-Forwarded-For only when the connection's peer is the trusted
 * proxy.
 */
#include "web/http/peer_address.h"

#include <boost/asio/ip/address.hpp>

namespace web {

namespace {

// Strips spaces and tabs at both ends; all-blank text gives an empty view.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string normalisedAddress(std::string_view address) {
  address = trimmed(address);
  if (address.empty()) return {};
  boost::system::error_code ec;
  const auto parsed = boost::asio::ip::make_address(std::string(address), ec);
  if (ec) return std::string(address);
  if (parsed.is_v6() && parsed.to_v6().is_v4_mapped()) {
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, parsed.to_v6()).to_string();
  }
  return parsed.to_string();
}

bool sameAddress(std::string_view a, std::string_view b) {
  const std::string left = normalisedAddress(a);
  return !left.empty() && left == normalisedAddress(b);
}

std::string forwardedClientAddress(std::string_view peer, std::string_view trustedProxy,
                                   const std::vector<std::string_view>& forwardedFor) {
  const std::string own = normalisedAddress(peer);
  // An empty trustedProxy normalises to empty, which sameAddress never matches, so the peer is
  // kept.
  if (forwardedFor.empty() || !sameAddress(trustedProxy, own)) return own;
  const std::string_view lastLine = forwardedFor.back();
  // Only text after the last comma of the last line counts: for lines "a, b" and "c, d" it is "
  // d", trimmed to "d".
  const auto comma = lastLine.rfind(',');
  const std::string_view lastHop =
      trimmed(comma == std::string_view::npos ? lastLine : lastLine.substr(comma + 1));
  // Never an earlier entry in its place: those are whatever the client wrote.
  boost::system::error_code ec;
  boost::asio::ip::make_address(std::string(lastHop), ec);
  // The hop must parse as an address; otherwise the peer is kept.
  if (lastHop.empty() || ec) return own;
  return normalisedAddress(lastHop);
}

}  // namespace web
