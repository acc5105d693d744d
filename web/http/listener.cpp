#include "web/http/listener.h"

#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/strand.hpp>
#include <chrono>
#include <stdexcept>

namespace web {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// A yes/no socket option asio has no name for.
template <int Level, int Name>
class BooleanOption {
 public:
  explicit BooleanOption(bool on) : value_(on ? 1 : 0) {}
  template <class Protocol>
  int level(const Protocol&) const {
    return Level;
  }
  template <class Protocol>
  int name(const Protocol&) const {
    return Name;
  }
  template <class Protocol>
  const void* data(const Protocol&) const {
    return &value_;
  }
  template <class Protocol>
  std::size_t size(const Protocol&) const {
    return sizeof(value_);
  }

 private:
  int value_;
};

// A second server on the same port must fail to start, not share the port
// silently. Windows shares a port unless it is taken exclusively; elsewhere
// address reuse only lets a restarted server bind while the connections of
// the last one linger, and two listeners still cannot share the port.
#ifdef _WIN32
using OwnPort = BooleanOption<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
#else
using OwnPort = BooleanOption<SOL_SOCKET, SO_REUSEADDR>;
#endif

}  // namespace

Listener::Listener(asio::io_context& ioc, Accepted accepted)
    : ioc_(ioc), accepted_(std::move(accepted)), acceptor_(ioc), retry_(ioc) {}

int Listener::bind(const std::string& host, int port) {
  // All local addresses: the IPv6 wildcard also takes IPv4 where the host
  // allows it; a host without IPv6 gets the IPv4 wildcard.
  int bound = listenOn(host.empty() ? "::" : host, port);
  if (bound <= 0 && host.empty()) bound = listenOn("0.0.0.0", port);
  if (bound <= 0) throw std::runtime_error("cannot listen on port " + std::to_string(port));
  return bound;
}

int Listener::listenOn(const std::string& host, int port) {
  boost::system::error_code ec;
  tcp::resolver resolver(ioc_);
  const auto endpoints = resolver.resolve(
      host, std::to_string(port), tcp::resolver::passive | tcp::resolver::numeric_service, ec);
  if (ec) return -1;
  for (const auto& entry : endpoints) {
    const tcp::endpoint endpoint = entry.endpoint();
    acceptor_.open(endpoint.protocol(), ec);
    if (ec) continue;
    // The IPv6 wildcard takes IPv4 peers too.
    if (endpoint.address().is_v6()) acceptor_.set_option(asio::ip::v6_only(false), ec);
    acceptor_.set_option(OwnPort(true), ec);
    acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (!ec) return acceptor_.local_endpoint().port();
    boost::system::error_code ignored;
    acceptor_.close(ignored);
  }
  return -1;
}

void Listener::start() {
  if (acceptor_.is_open() && !closed_) accept();
}

void Listener::accept() {
  acceptor_.async_accept(asio::make_strand(ioc_),
                         [this](boost::system::error_code ec, tcp::socket s) {
                           if (ec == asio::error::operation_aborted || closed_) return;
                           if (ec) {
                             // Out of descriptors, for instance: try again shortly, not at once.
                             retry_.expires_after(std::chrono::milliseconds(50));
                             retry_.async_wait([this](boost::system::error_code e) {
                               if (!e && !closed_) accept();
                             });
                             return;
                           }
                           accepted_(std::move(s));
                           accept();
                         });
}

void Listener::close() {
  closed_ = true;
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  retry_.cancel();
}

}  // namespace web
