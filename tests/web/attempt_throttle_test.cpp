// Failed attempts per key: when attempts must wait, how the wait grows, and
// what clears it. Times are given, not waited for.
#include "web/attempt_throttle.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using web::AttemptThrottle;

class Throttle : public ::testing::Test {
 protected:
  AttemptThrottle throttle{{5, 15min, 1s, 60s}};
  AttemptThrottle::Clock::time_point t0 = AttemptThrottle::Clock::now();

  void failTimes(std::string_view key, int n, AttemptThrottle::Clock::time_point at) {
    for (int i = 0; i < n; ++i) throttle.failed({key}, at);
  }
};

TEST_F(Throttle, FiveFailuresMakeTheNextAttemptWaitAndTheWaitDoublesUpToTheLongest) {
  failTimes("login:a", 4, t0);
  EXPECT_EQ(throttle.waitFor({"login:a"}, t0), 0ms);
  failTimes("login:a", 1, t0);
  EXPECT_EQ(throttle.waitFor({"login:a"}, t0), 1000ms);
  EXPECT_EQ(throttle.waitFor({"login:a"}, t0 + 400ms), 600ms);
  EXPECT_EQ(throttle.waitFor({"login:other"}, t0), 0ms) << "other keys go on";
  // Each failure after a wait doubles the next wait: 2, 4, ... 60 s at most.
  auto now = t0;
  std::chrono::milliseconds expected = 1000ms;
  for (int i = 0; i < 8; ++i) {
    now += expected;
    EXPECT_EQ(throttle.waitFor({"login:a"}, now), 0ms);
    throttle.failed({"login:a"}, now);
    expected = std::min<std::chrono::milliseconds>(expected * 2, 60s);
    EXPECT_EQ(throttle.waitFor({"login:a"}, now), expected) << i;
  }
  EXPECT_EQ(expected, 60s);
}

TEST_F(Throttle, AnAttemptWaitsForTheLongestOfItsKeys) {
  failTimes("address:10.0.0.1", 5, t0);
  failTimes("login:b", 6, t0);  // the sixth while waiting counts as a new failure
  EXPECT_EQ(throttle.waitFor({"login:c", "address:10.0.0.1"}, t0), 1000ms);
  EXPECT_EQ(throttle.waitFor({"login:b", "address:10.0.0.1"}, t0), 2000ms);
}

TEST_F(Throttle, FailuresOlderThanTheWindowDoNotCount) {
  failTimes("login:a", 4, t0);
  failTimes("login:a", 1, t0 + 15min);
  EXPECT_EQ(throttle.waitFor({"login:a"}, t0 + 15min), 0ms);
  // After a quiet window the wait starts over from the first.
  failTimes("login:a", 4, t0 + 15min);
  EXPECT_EQ(throttle.waitFor({"login:a"}, t0 + 15min), 1000ms);
  failTimes("login:a", 5, t0 + 40min);
  EXPECT_EQ(throttle.waitFor({"login:a"}, t0 + 40min), 1000ms);
}

TEST_F(Throttle, SuccessClearsItsKeysOnly) {
  failTimes("login:a", 5, t0);
  failTimes("address:10.0.0.1", 5, t0);
  failTimes("login:z", 5, t0);
  throttle.succeeded({"login:a", "address:10.0.0.1"});
  EXPECT_EQ(throttle.waitFor({"login:a", "address:10.0.0.1"}, t0), 0ms);
  EXPECT_EQ(throttle.waitFor({"login:z"}, t0), 1000ms);
}

TEST_F(Throttle, ManyKeysAreForgottenOnceTheirFailuresAreOld) {
  for (int i = 0; i < 5000; ++i) throttle.failed({"login:" + std::to_string(i)}, t0);
  // Later failures sweep the old keys away; the newest still count.
  for (int i = 0; i < 5000; ++i) throttle.failed({"address:" + std::to_string(i)}, t0 + 16min);
  failTimes("address:1", 4, t0 + 16min);
  EXPECT_EQ(throttle.waitFor({"address:1"}, t0 + 16min), 1000ms);
  EXPECT_EQ(throttle.waitFor({"login:1"}, t0 + 16min), 0ms);
}

}  // namespace
