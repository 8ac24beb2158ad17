#include "lock/LogonThrottle.h"

#include <algorithm>

namespace varnok::lock {

namespace {
constexpr int kFreeTries = 3;
constexpr int kLongestWaitSeconds = 30;
}  // namespace

void LogonThrottle::Failed(int64_t nowMs) {
  ++failures_;
  if (failures_ <= kFreeTries) return;
  // 2 s after the fourth, doubling with each further one; the shift stays small.
  const int doublings = std::min(failures_ - kFreeTries, 5);
  const int seconds = std::min(1 << doublings, kLongestWaitSeconds);
  refusedUntil_ = nowMs + int64_t{seconds} * 1000;
}

void LogonThrottle::Succeeded() {
  failures_ = 0;
  refusedUntil_ = 0;
}

int LogonThrottle::SecondsLeft(int64_t nowMs) const {
  if (nowMs >= refusedUntil_) return 0;
  return static_cast<int>((refusedUntil_ - nowMs + 999) / 1000);
}

}  // namespace varnok::lock
