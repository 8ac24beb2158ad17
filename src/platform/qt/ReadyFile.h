// The ready file a waiting test or benchmark reads when a start is over (VARNOK_READY_FILE):
// "ready", then the wall-clock nanoseconds at main() and at ready, so the start can be timed
// without polling error. Header only: bench/start.sh's bare Qt program writes the same file.
#pragma once

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace varnok::platform::ready {

inline long long WallClockNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

// Nothing is written when VARNOK_READY_FILE is unset or empty. The file is only ever made
// new: whatever is at that path already (a file, a link) stays as it is, so the variable can
// make the program write over nothing. It is written in full under a name of its own (made
// new too, readable by the user alone) and then linked to the path, which fails rather than
// replaces, so a reader never sees half of it.
// Never inlined: bench/start_instructions.sh stops counting where it is called.
[[gnu::noinline]] inline void Write(long long mainNs) {
  const char* path = std::getenv("VARNOK_READY_FILE");
  if (!path || !*path) return;
  std::string tmp = std::string(path) + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) return;
  char text[96];
  const int size = std::snprintf(text, sizeof text, "ready\nmain_ns %lld\nready_ns %lld\n", mainNs,
                                 WallClockNs());
  const bool written = size > 0 && ::write(fd, text, static_cast<size_t>(size)) == size;
  ::close(fd);
  if (written) ::link(tmp.c_str(), path);
  ::unlink(tmp.c_str());
}

}  // namespace varnok::platform::ready
