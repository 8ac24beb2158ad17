// The brake on guessing passwords in the logon dialog: three wrong passwords in a row cost
// nothing; from the fourth on, each one makes the dialog refuse new tries for 2, 4, 8 ...
// seconds, at most 30. A right password starts the count again.
//
// The brake outlives the program: its state is kept between starts, dated by the system
// clock, so ending the program between tries neither resets the count nor shortens a wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace varnok::lock {

class LogonThrottle {
 public:
  // A wrong password at `nowMs` (a clock that only moves forward): counted, and its wait
  // starts now.
  void Failed(int64_t nowMs);
  // The wait of the last wrong password starts again at `nowMs` (once its message is gone,
  // so all of the wait is seen); never shortened.
  void WaitFrom(int64_t nowMs);
  void Succeeded();
  // No wrong password counted since the last right one.
  bool Clean() const { return failures_ == 0 && refusedUntil_ == 0; }
  // Whole seconds, rounded up, until a try is taken again; 0 when one is taken now.
  int SecondsLeft(int64_t nowMs) const;

  // The state between starts: wrong passwords in a row, and until when tries are refused
  // by the system clock.
  struct Kept {
    int failures = 0;
    int64_t refusedUntilUnixMs = 0;
    bool operator==(const Kept&) const = default;
  };
  Kept ToKept(int64_t nowMs, int64_t nowUnixMs) const;
  // The wait left is what the system clock says, but never more than the longest wait: a
  // clock set back cannot keep the owner out.
  static LogonThrottle FromKept(const Kept& kept, int64_t nowMs, int64_t nowUnixMs);
  // One line, "logon-wait 1 FAILURES UNTIL"; Parse takes nothing else.
  static std::string Format(const Kept& kept);
  static std::optional<Kept> Parse(std::string_view text);

 private:
  int WaitSeconds() const;

  int failures_ = 0;  // in a row
  int64_t refusedUntil_ = 0;
};

}  // namespace varnok::lock
