// Starting the program again, locked, after it died while the screen was locked: in its own
// session, with the watchdog's environment and kStartLockedVariable (Protocol.h) set to "1";
// with the grab connection as kGrabFd and kKeyboardHeldVariable set to "1" only while the
// watchdog holds one that lives: whatever else sits on that descriptor stays here.
// A start that ends before the hand-over is tried again after 1, 2, 4 ... at most 30 s.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace varnok::watchdog {

class Restart {
 public:
  // The environment of every start: `environment` (the watchdog's, as `environ` holds it) with
  // the start-locked variable set.
  Restart(std::string program, char* const* environment);

  // Starts the program when none of ours runs and its wait is over; reaps one that ended.
  // `grabHeld`: kGrabFd is a grab connection that lives, to be handed on.
  void Tick(bool grabHeld);
  // The running instance, 0 when none.
  pid_t Running() const { return child_; }

 private:
  void Start(bool grabHeld);

  std::string program_;
  std::vector<std::string> environment_;
  pid_t child_ = 0;
  std::chrono::seconds backoff_{0};
  std::chrono::steady_clock::time_point next_{};
};

}  // namespace varnok::watchdog
