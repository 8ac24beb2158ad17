/*
 * Turns environment values or the login manager's session type into a text saying why the session
 * is Wayland, and logs that text when there is one.
 */
#include "lock/SessionKind.h"

namespace varnok::lock {

std::optional<std::string> WaylandByEnvironment(std::string_view waylandDisplay,
                                                std::string_view sessionType) {
  // WAYLAND_DISPLAY is checked first, and its value goes into the reason.
  if (!waylandDisplay.empty()) return "WAYLAND_DISPLAY=" + std::string(waylandDisplay);
  if (sessionType == "wayland") return std::string("XDG_SESSION_TYPE=wayland");
  return std::nullopt;
}

std::optional<std::string> WaylandByLoginManager(std::string_view sessionType) {
  if (sessionType == "wayland") return std::string("the login manager's session type wayland");
  return std::nullopt;
}

void LogSessionKind(platform::EventLog& log, const std::optional<std::string>& wayland) {
  // With no reason nothing is logged, so an X11 session adds no line.
  if (!wayland) return;
  log.LogEvent("session: Wayland (" + *wayland +
               "); the X11 lock never runs there: the login manager is asked to lock the "
               "session");
}

}  // namespace varnok::lock
