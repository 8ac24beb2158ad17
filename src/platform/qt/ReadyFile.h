// The ready file a waiting test or benchmark reads when a start is over (VARNOK_READY_FILE):
// "ready", then the wall-clock nanoseconds at main() and at ready, so the start can be timed
// without polling error. Header only: bench/start.sh's bare Qt program writes the same file.
#pragma once

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace varnok::platform::ready {

inline long long WallClockNs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

// Written under another name and renamed, so a reader never sees half of it. Nothing is
// written when VARNOK_READY_FILE is unset or empty.
// Never inlined: bench/start_instructions.sh stops counting where it is called.
[[gnu::noinline]] inline void Write(long long mainNs) {
  const char* path = std::getenv("VARNOK_READY_FILE");
  if (!path || !*path) return;
  const std::string tmp = std::string(path) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "w");
  if (!f) return;
  std::fprintf(f, "ready\nmain_ns %lld\nready_ns %lld\n", mainNs, WallClockNs());
  std::fclose(f);
  std::rename(tmp.c_str(), path);
}

}  // namespace varnok::platform::ready
