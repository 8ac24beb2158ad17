// The brake on password guessing: free tries, then waits that double up to 30 s.
#include <gtest/gtest.h>

#include "lock/LogonThrottle.h"

using varnok::lock::LogonThrottle;

TEST(LogonThrottle, WaitsDoubleFromTheFourthWrongPasswordUpToThirtySeconds) {
  LogonThrottle t;
  const int expected[] = {0, 0, 0, 2, 4, 8, 16, 30, 30, 30};
  int64_t now = 1000;
  for (int i = 0; i < 10; ++i) {
    t.Failed(now);
    EXPECT_EQ(t.SecondsLeft(now), expected[i]) << "wrong password " << i + 1;
    now += 30'000;  // every wait is over before the next try
    EXPECT_EQ(t.SecondsLeft(now), 0);
  }
}

TEST(LogonThrottle, SecondsLeftRoundUpAndARightPasswordStartsAgain) {
  LogonThrottle t;
  for (int i = 0; i < 4; ++i) t.Failed(0);
  EXPECT_EQ(t.SecondsLeft(0), 2);
  EXPECT_EQ(t.SecondsLeft(1), 2);
  EXPECT_EQ(t.SecondsLeft(1000), 1);
  EXPECT_EQ(t.SecondsLeft(1999), 1);
  EXPECT_EQ(t.SecondsLeft(2000), 0);

  t.Succeeded();
  EXPECT_EQ(t.SecondsLeft(0), 0);
  for (int i = 0; i < 3; ++i) t.Failed(5000);
  EXPECT_EQ(t.SecondsLeft(5000), 0) << "three free tries again";
}
