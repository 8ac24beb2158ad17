/*
 * The environment is read once, on the first call of On(), and kept in a function-local static, so
 * changing VARNOK_TRACE later has no effect.
 */
#include "platform/qt/Trace.h"

#include <time.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace varnok::platform::trace {

bool On() {
  static const bool on = [] {
    const char* value = std::getenv("VARNOK_TRACE");
    // Only exactly "1" turns tracing on; "true" or "01" leave it off.
    return value && std::string_view(value) == "1";
  }();
  return on;
}

void Line(const char* format, ...) {
  if (!On()) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

long long NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

}  // namespace varnok::platform::trace
