// VARNOK_TRACE=1: the backend writes one line to stderr for each effect a test or a
// benchmark watches (a message box, the lock's grab), as the simulated desktop's transcript
// does.
#pragma once

namespace varnok::platform::trace {

bool On();
// printf-style; a newline is added and the line is flushed at once.
[[gnu::format(printf, 1, 2)]] void Line(const char* format, ...);
// Wall-clock nanoseconds, comparable with a benchmark script's clock.
long long NowNs();

}  // namespace varnok::platform::trace
