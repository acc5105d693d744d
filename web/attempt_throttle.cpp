/*
 * Throttles by key under one mutex. failed() records timestamps and blocks a key once its failures
 * within the window reach maxFailures. waitFor() reports the longest block still running among the
 * given keys. succeeded() drops the keys. Entries with no failures left and no block running are
 * swept when the table reaches sweepAt_.
 */
#include "web/attempt_throttle.h"

#include <algorithm>

namespace web {

AttemptThrottle::AttemptThrottle(AttemptThrottleSettings settings)
    : settings_(std::move(settings)) {}

void AttemptThrottle::configure(const AttemptThrottleSettings& settings) {
  std::lock_guard lock(mutex_);
  settings_ = settings;
  // New limits start from an empty table, so blocks set under the old settings end at once.
  entries_.clear();
}

AttemptThrottleSettings AttemptThrottle::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

void AttemptThrottle::forgetOld(Entry& entry, Clock::time_point now) const {
  // A failure exactly one window old is already dropped (>=).
  while (!entry.failures.empty() && now - entry.failures.front() >= settings_.window) {
    entry.failures.pop_front();
  }
  // The doubling restarts from firstWait only once no failure is left in the window and the block
  // has ended.
  if (entry.failures.empty() && now >= entry.blockedUntil) {
    entry.nextWait = std::chrono::milliseconds(0);
  }
}

void AttemptThrottle::sweep(Clock::time_point now) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    forgetOld(it->second, now);
    if (it->second.failures.empty() && now >= it->second.blockedUntil) {
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  // The next sweep comes when the table has doubled, but never below 1024: 700 surviving entries
  // give 1400, 100 give 1024, so sweeps stay rare as the table grows.
  sweepAt_ = std::max<std::size_t>(1024, entries_.size() * 2);
}

std::chrono::milliseconds AttemptThrottle::waitFor(std::initializer_list<std::string_view> keys,
                                                   Clock::time_point now) {
  std::lock_guard lock(mutex_);
  Clock::duration longest{0};
  for (std::string_view key : keys) {
    const auto it = entries_.find(std::string(key));
    if (it != entries_.end() && it->second.blockedUntil > now) {
      longest = std::max(longest, it->second.blockedUntil - now);
    }
  }
  // Rounds up, so a remaining 1.2 ms reports 2 ms and never reports zero while a block lasts.
  return std::chrono::ceil<std::chrono::milliseconds>(longest);
}

void AttemptThrottle::failed(std::initializer_list<std::string_view> keys, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (entries_.size() >= sweepAt_) sweep(now);
  for (std::string_view key : keys) {
    Entry& entry = entries_[std::string(key)];
    forgetOld(entry, now);
    entry.failures.push_back(now);
    // The oldest failures beyond the limit no longer matter.
    while (entry.failures.size() > static_cast<std::size_t>(std::max(1, settings_.maxFailures))) {
      entry.failures.pop_front();
    }
    // With the defaults, the fifth failure within 15 minutes blocks for 1 s, the sixth for 2 s,
    // then 4, 8, and so on, capped at 60 s. The trim above keeps the count at the limit, so each
    // further failure doubles the wait.
    if (static_cast<int>(entry.failures.size()) >= settings_.maxFailures) {
      entry.nextWait = entry.nextWait.count() == 0
                           ? settings_.firstWait
                           : std::min(entry.nextWait * 2, settings_.longestWait);
      entry.blockedUntil = now + entry.nextWait;
    }
  }
}

void AttemptThrottle::succeeded(std::initializer_list<std::string_view> keys) {
  std::lock_guard lock(mutex_);
  for (std::string_view key : keys) entries_.erase(std::string(key));
}

}  // namespace web
