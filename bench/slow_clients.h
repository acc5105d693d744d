#pragma once
// Idle and trickling sockets held open against the server while a bench
// measures signed-in sessions: the load a real office adds by leaving pages
// open and by slow links.
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace bench {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Holds idle and trickling sockets open against the server from loopback
// addresses of their own, opening anew what the server closes, until stopped.
class SlowClients {
 public:
  SlowClients(int port, int idle, int trickling) : port_(port) {
    for (int i = 0; i < idle; ++i)
      idle_.push_back(connect("127.0.0." + std::to_string(3 + i / 50)));
    for (int i = 0; i < trickling; ++i) trickling_.push_back(startRequest());
    thread_ = std::thread([this] { run(); });
  }
  ~SlowClients() {
    done_ = true;
    thread_.join();
  }

 private:
  tcp::socket connect(const std::string& from) {
    tcp::socket s(io_);
    s.open(tcp::v4());
    s.bind(tcp::endpoint(asio::ip::make_address(from), 0));
    boost::system::error_code ec;
    s.connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port_)), ec);
    s.non_blocking(true, ec);
    return s;
  }
  tcp::socket startRequest() {
    tcp::socket s = connect("127.0.0.2");
    boost::system::error_code ec;
    asio::write(s, asio::buffer(std::string("POST /api/event HTTP/1.1\r\n")), ec);
    return s;
  }
  static bool closed(tcp::socket& s) {
    char buffer[512];
    boost::system::error_code ec;
    s.read_some(asio::buffer(buffer), ec);
    return ec && ec != asio::error::would_block;
  }
  void run() {
    while (!done_) {
      for (auto& s : trickling_) {
        boost::system::error_code ec;
        asio::write(s, asio::buffer(std::string("X-Slow: 1\r\n")), ec);
        if (ec || closed(s)) s = startRequest();
      }
      for (std::size_t i = 0; i < idle_.size(); ++i) {
        if (closed(idle_[i])) idle_[i] = connect("127.0.0." + std::to_string(3 + i / 50));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  }

  int port_;
  asio::io_context io_;
  std::vector<tcp::socket> idle_;
  std::vector<tcp::socket> trickling_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace bench
