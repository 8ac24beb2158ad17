// The event loop and the clock: letting events run, waiting, telling time.
#pragma once

#include <cstdint>

namespace varnok::platform {

class EventLoop {
 public:
  virtual ~EventLoop() = default;
  // Lets pending events run, then returns.
  virtual void DoEvents() = 0;
  // Waits about `ms` milliseconds. The real desktop keeps painting and taking input
  // meanwhile (handled at the next DoEvents or when the caller returns); the simulated one
  // advances its clock and lets the script go on by one command.
  virtual void Sleep(int ms) = 0;
  // Milliseconds of a clock that only moves forward, from an arbitrary start.
  virtual int64_t GetTickCount() = 0;
};

}  // namespace varnok::platform
