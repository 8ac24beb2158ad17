// Starting the program again, locked (app/StartLocked.h), after it died while the screen was
// locked. A start that ends before its lock cover is up is tried again after 1, 2, 4 ... at most 30
// s.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace varnok::watchdog {

class Restart {
 public:
  explicit Restart(std::string program);

  // Starts the program when none of ours runs and its wait is over; reaps one that ended.
  void Tick();
  // The running instance, 0 when none.
  pid_t Running() const { return child_; }

 private:
  void Start();

  std::string program_;
  pid_t child_ = 0;
  std::chrono::seconds backoff_{0};
  std::chrono::steady_clock::time_point next_{};
};

}  // namespace varnok::watchdog
