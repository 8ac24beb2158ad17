// Whether the desktop is a Wayland session. There an X11 lock covers only the X11 programs
// (through Xwayland) while every other program keeps the screen and the keyboard, so the
// program never locks by itself: it asks the login manager to lock the session instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/EventLog.h"

namespace varnok::lock {

// What the environment says, as the desktop sets it for the programs of a session: why it is
// a Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE=wayland), none when nothing
// says so. Empty values count as unset.
std::optional<std::string> WaylandByEnvironment(std::string_view waylandDisplay,
                                                std::string_view sessionType);

// The login manager's type of the session ("wayland", "x11", "tty"...): why it is a Wayland
// session, none when it is not.
std::optional<std::string> WaylandByLoginManager(std::string_view sessionType);

// Logs a Wayland session and why; an X11 session, where the program locks as it always did,
// adds no line.
void LogSessionKind(platform::EventLog& log, const std::optional<std::string>& wayland);

}  // namespace varnok::lock
