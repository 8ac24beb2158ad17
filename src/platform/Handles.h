// The handles the boundary gives out: opaque numbers the logic keeps and hands back.
#pragma once

#include <cstdint>

namespace varnok::platform {

// A window handle: unique per window while it exists, 0 for none.
using WindowHandle = std::uintptr_t;
// An icon of the program; 0 for none.
using IconHandle = std::uintptr_t;

}  // namespace varnok::platform
