/*
 * Counts wrong passwords in a row and holds a deadline on the forward-only clock until which tries
 * are refused. Failed raises the count and pushes the deadline out, SecondsLeft reads it, and
 * Succeeded clears both. ToKept and FromKept turn the deadline into system-clock time and back,
 * and Format and Parse write that state as one text line and read it again.
 */
#include "lock/LogonThrottle.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace varnok::lock {

namespace {
constexpr int kFreeTries = 3;
constexpr int kLongestWaitSeconds = 30;
constexpr std::string_view kFormatTag = "logon-wait 1 ";

// A decimal number without sign or padding, and the rest of the text after one blank.
template <typename T>
bool TakeNumber(std::string_view& text, T& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars accepts a leading minus for signed types, so a negative value is refused here, and
  // text that starts without a digit fails.
  if (ec != std::errc() || ptr == text.data() || value < 0) return false;
  text.remove_prefix(static_cast<size_t>(ptr - text.data()));
  return true;
}
}  // namespace

int LogonThrottle::WaitSeconds() const {
  if (failures_ <= kFreeTries) return 0;
  // 2 s after the fourth, doubling with each further one; the shift stays small.
  const int doublings = std::min(failures_ - kFreeTries, 5);
  // With failures 4, 5, 6 and 7 the wait is 2, 4, 8 and 16 seconds; from 8 on the doublings stop
  // at 5, so 32 is cut to 30.
  return std::min(1 << doublings, kLongestWaitSeconds);
}

void LogonThrottle::Failed(int64_t nowMs) {
  // The count stops at the largest int instead of overflowing.
  if (failures_ < std::numeric_limits<int>::max()) ++failures_;
  WaitFrom(nowMs);
}

void LogonThrottle::WaitFrom(int64_t nowMs) {
  // Taking the later deadline never shortens a wait. For example, a deadline at 10000 with
  // WaitFrom(9000) and a 2 s wait stays at 11000.
  refusedUntil_ = std::max(refusedUntil_, nowMs + int64_t{WaitSeconds()} * 1000);
}

void LogonThrottle::Succeeded() {
  failures_ = 0;
  refusedUntil_ = 0;
}

int LogonThrottle::SecondsLeft(int64_t nowMs) const {
  if (nowMs >= refusedUntil_) return 0;
  // Rounds up, so 1 ms left gives 1, 1000 ms gives 1 and 1001 ms gives 2.
  return static_cast<int>((refusedUntil_ - nowMs + 999) / 1000);
}

LogonThrottle::Kept LogonThrottle::ToKept(int64_t nowMs, int64_t nowUnixMs) const {
  const int64_t left = std::max<int64_t>(refusedUntil_ - nowMs, 0);
  // With no wait left the deadline is written as 0, which FromKept reads as no wait.
  return {failures_, left > 0 ? nowUnixMs + left : 0};
}

LogonThrottle LogonThrottle::FromKept(const Kept& kept, int64_t nowMs, int64_t nowUnixMs) {
  LogonThrottle t;
  t.failures_ = std::max(kept.failures, 0);
  // A system clock set forward past the deadline leaves no wait. One set back gives at most 30000
  // ms.
  const int64_t left = std::clamp<int64_t>(kept.refusedUntilUnixMs - nowUnixMs, 0,
                                           int64_t{kLongestWaitSeconds} * 1000);
  t.refusedUntil_ = left > 0 ? nowMs + left : 0;
  return t;
}

std::string LogonThrottle::Format(const Kept& kept) {
  return std::string(kFormatTag) + std::to_string(kept.failures) + " " +
         std::to_string(kept.refusedUntilUnixMs) + "\n";
}

std::optional<LogonThrottle::Kept> LogonThrottle::Parse(std::string_view text) {
  if (!text.starts_with(kFormatTag)) return std::nullopt;
  text.remove_prefix(kFormatTag.size());
  Kept kept;
  if (!TakeNumber(text, kept.failures) || !text.starts_with(' ')) return std::nullopt;
  text.remove_prefix(1);
  if (!TakeNumber(text, kept.refusedUntilUnixMs)) return std::nullopt;
  // Only one optional newline may follow the second number; any other text rejects the whole line.
  if (text != "\n" && !text.empty()) return std::nullopt;
  return kept;
}

}  // namespace varnok::lock
