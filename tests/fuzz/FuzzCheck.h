// What the fuzz targets share: a property that must hold for every input. A broken one aborts,
// so libFuzzer keeps the input as a crash file like any sanitizer report.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace varnok::fuzz {

inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace varnok::fuzz
