#pragma once

#include <chrono>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace web {

// Limits on repeated failed attempts (at signing in, for instance).
struct AttemptThrottleSettings {
  // Failures within the window after which attempts must wait.
  int maxFailures = 5;
  std::chrono::milliseconds window = std::chrono::minutes(15);
  // The first wait; each further failure while the count stands doubles it,
  // up to the longest.
  std::chrono::milliseconds firstWait = std::chrono::seconds(1);
  std::chrono::milliseconds longestWait = std::chrono::seconds(60);
};

// Counts failed attempts per key (a login name, a client address, ...) and
// tells how long a further attempt must wait. Nothing here sleeps: a caller
// refuses the attempt at once. Any thread; memory stays bounded, because keys
// whose failures all left the window are forgotten.
class AttemptThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  explicit AttemptThrottle(AttemptThrottleSettings settings = {});

  void configure(const AttemptThrottleSettings& settings);
  AttemptThrottleSettings settings() const;

  // How long an attempt that involves any of the keys must still wait; zero
  // when it may go on.
  std::chrono::milliseconds waitFor(std::initializer_list<std::string_view> keys,
                                    Clock::time_point now = Clock::now());
  // Records a failed attempt under each key.
  void failed(std::initializer_list<std::string_view> keys, Clock::time_point now = Clock::now());
  // Forgets the keys' failures and waits.
  void succeeded(std::initializer_list<std::string_view> keys);

 private:
  struct Entry {
    std::deque<Clock::time_point> failures;
    Clock::time_point blockedUntil{};
    std::chrono::milliseconds nextWait{0};
  };
  void forgetOld(Entry& entry, Clock::time_point now) const;
  void sweep(Clock::time_point now);

  mutable std::mutex mutex_;
  AttemptThrottleSettings settings_;
  std::unordered_map<std::string, Entry> entries_;
  std::size_t sweepAt_ = 1024;
};

}  // namespace web
