#include "web/http/peer_address.h"

#include <boost/asio/ip/address.hpp>

namespace web {

std::string normalisedAddress(std::string_view address) {
  const auto first = address.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  address = address.substr(first, address.find_last_not_of(" \t") - first + 1);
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

}  // namespace web
