// The brake on guessing passwords in the logon dialog: three wrong passwords in a row cost
// nothing; from the fourth on, each one makes the dialog refuse new tries for 2, 4, 8 ...
// seconds, at most 30. A right password starts the count again.
#pragma once

#include <cstdint>

namespace varnok::lock {

class LogonThrottle {
 public:
  // A wrong password at `nowMs` (a clock that only moves forward).
  void Failed(int64_t nowMs);
  void Succeeded();
  // Whole seconds, rounded up, until a try is taken again; 0 when one is taken now.
  int SecondsLeft(int64_t nowMs) const;

 private:
  int failures_ = 0;  // in a row
  int64_t refusedUntil_ = 0;
};

}  // namespace varnok::lock
