// How the crash watchdog starts the program again after it died while the screen was
// locked: this environment variable set to "1" makes the start lock the screen whatever the
// settings say, so the registered key and the password open it as before and nothing else.
#pragma once

namespace varnok::app {

inline constexpr char kStartLockedVariable[] = "VARNOK_START_LOCKED";

}  // namespace varnok::app
