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

TEST(LogonThrottle, TheMessageBoxDoesNotEatTheWait) {
  LogonThrottle t;
  for (int i = 0; i < 4; ++i) t.Failed(0);
  t.WaitFrom(1500);  // the box closed 1.5 s later: the 2 s start again
  EXPECT_EQ(t.SecondsLeft(3000), 1);
  t.WaitFrom(0);  // never shortened
  EXPECT_EQ(t.SecondsLeft(3000), 1);
}

// Ending the program between tries: the next start goes on with the count and the wait
// left by the system clock, whatever its own clock reads.
TEST(LogonThrottle, ARestartKeepsTheCountAndTheWait) {
  LogonThrottle before;
  for (int i = 0; i < 5; ++i) before.Failed(10'000);  // a 4 s wait from 10 s
  const int64_t unixAtKill = 1'800'000'000'000;
  const LogonThrottle::Kept kept = before.ToKept(11'000, unixAtKill);  // killed 1 s in
  EXPECT_EQ(kept, (LogonThrottle::Kept{5, unixAtKill + 3000}));

  struct Case {
    int64_t unixAtStart;
    int secondsLeft;
  } cases[] = {
      {unixAtKill + 500, 3},         // restarted half a second later: 2.5 s left
      {unixAtKill + 3000, 0},        // after the wait
      {unixAtKill - 3'600'000, 30},  // the clock set back an hour: the longest wait
  };
  for (const Case& c : cases) {
    LogonThrottle after = LogonThrottle::FromKept(kept, 7, c.unixAtStart);
    EXPECT_EQ(after.SecondsLeft(7), c.secondsLeft) << c.unixAtStart - unixAtKill;
    after.Failed(100'000);
    EXPECT_EQ(after.SecondsLeft(100'000), 8) << "the sixth wrong password in a row";
  }
  EXPECT_EQ(LogonThrottle().ToKept(5, unixAtKill), (LogonThrottle::Kept{0, 0}));
}

TEST(LogonThrottle, KeptTextRoundTripsAndRefusesAnythingElse) {
  const LogonThrottle::Kept kept{6, 1'800'000'004'000};
  EXPECT_EQ(LogonThrottle::Format(kept), "logon-wait 1 6 1800000004000\n");
  EXPECT_EQ(LogonThrottle::Parse(LogonThrottle::Format(kept)), kept);
  EXPECT_EQ(LogonThrottle::Parse("logon-wait 1 0 0"), (LogonThrottle::Kept{0, 0}));
  for (const char* bad : {"", "logon-wait 1 6", "logon-wait 2 6 1", "logon-wait 1 -6 1",
                          "logon-wait 1 6 -1", "logon-wait 1 6 1 7", "logon-wait 1 x 1",
                          "logon-wait 1 99999999999 1", "logon-wait 1 6 1\n\n"})
    EXPECT_FALSE(LogonThrottle::Parse(bad)) << bad;
}
