// The program itself stops on SIGTERM within three seconds while clients
// hold connections open and trickle their requests.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "http_client.h"
#include "web/internal/secure_random.h"

// environ is passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Reads the child's output until it names its port, for at most ten seconds.
int portFrom(int fd) {
  // Output is collected across reads, because the port line may arrive in pieces. The function
  // returns 0 on end of file, a read error or the ten-second deadline.
  std::string seen;
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    // A 100 ms timeout or a poll error just retries until the deadline.
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
    const auto at = seen.find("Serving on port ");
    if (at != std::string::npos && seen.find('\n', at) != std::string::npos) {
      // 16 is the length of "Serving on port ", and stoi stops at the first non-digit.
      return std::stoi(seen.substr(at + 16));
    }
  }
  return 0;
}

// The real program runs from a temp folder with port 0. Forty sockets send an unfinished POST and
// keep adding header lines. A normal request must still be answered within 2 s, and after SIGTERM
// the process must exit with status 0 within 3 s.
TEST(ServerProcess, StopsWithinThreeSecondsOfSigtermWhileClientsTrickle) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("quendar-stop-" + web::randomHex(4));
  std::filesystem::create_directories(folder / "files" / "etc");
  std::ofstream(folder / "files" / "etc" / "server.json")
      << R"({"port": 0, "bindAddress": "127.0.0.1"})";
  // Started through a link, the link's folder is the program's start folder.
  const auto program = folder / "quendar-salary";
  std::filesystem::create_symlink(QUENDAR_PROGRAM, program);

  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // The child keeps only the write end, as its stdout. The parent closes its own write end below,
  // so the read end sees end of file once the child's output closes.
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  const int port = portFrom(out[0]);
  close(out[0]);

  if (port > 0) {
    asio::io_context io;
    std::vector<tcp::socket> trickling;
    for (int i = 0; i < 40; ++i) {
      tcp::socket s(io);
      s.open(tcp::v4());
      s.bind(tcp::endpoint(asio::ip::make_address("127.0.0.2"), 0));
      s.connect(
          tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
      // There is no blank line after the request line, so each request stays open while the server
      // waits for more headers.
      asio::write(s, asio::buffer(std::string("POST /api/event HTTP/1.1\r\n")));
      trickling.push_back(std::move(s));
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
      // At most 100 rounds of 100 ms, which is 10 s. done ends the loop once the exit has been
      // checked.
      for (int round = 0; !done && round < 100; ++round) {
        for (auto& s : trickling) {
          boost::system::error_code ignored;
          // Write errors are ignored because the server may close these sockets while it stops.
          asio::write(s, asio::buffer(std::string("X-Slow: 1\r\n")), ignored);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    testhttp::Client http("127.0.0.1", port);
    http.set_timeout(std::chrono::seconds(2));
    const auto asked = Clock::now();
    auto res = http.Get("/app/app.js");
    EXPECT_TRUE(res && res->status == 200);
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(2));

    kill(pid, SIGTERM);
    const auto t0 = Clock::now();
    int status = 0;
    bool exited = false;
    // waitpid with WNOHANG is polled every 20 ms for up to 3 s.
    while (Clock::now() - t0 < std::chrono::seconds(3)) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    done = true;
    trickle.join();
    EXPECT_TRUE(exited) << "still running 3 s after SIGTERM";
    if (exited) {
      // The process must exit normally with status 0, not be ended by a signal.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
  } else {
    ADD_FAILURE() << "the program did not say its port";
  }
  // If the child is still running, it is killed and reaped so that no process outlives the test.
  if (waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
#endif
