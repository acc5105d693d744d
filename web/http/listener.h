#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <string>

namespace web {

// The listening socket: binds the configured address and hands every accepted
// socket on, on the I/O thread, until it is closed.
class Listener {
 public:
  using Accepted = std::function<void(boost::asio::ip::tcp::socket)>;

  Listener(boost::asio::io_context& ioc, Accepted accepted);

  // Binds to the port (0: any free port) on the host address (empty: all
  // local addresses) and returns the bound port; throws when it cannot.
  int bind(const std::string& host, int port);
  // Starts accepting; on the I/O thread or before it runs.
  void start();
  // Stops accepting and closes the socket; on the I/O thread or when it
  // does not run. No socket is handed on afterwards.
  void close();

 private:
  int listenOn(const std::string& host, int port);
  void accept();

  boost::asio::io_context& ioc_;
  Accepted accepted_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_;
  bool closed_ = false;
};

}  // namespace web
