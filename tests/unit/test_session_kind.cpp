// Whether the desktop is a Wayland session, from the environment a session gives its
// programs and from the login manager's session type.
#include <gtest/gtest.h>

#include "lock/SessionKind.h"

using varnok::lock::WaylandByEnvironment;
using varnok::lock::WaylandByLoginManager;

namespace {

struct EnvironmentCase {
  const char* waylandDisplay;
  const char* sessionType;
  const char* why;  // null: not a Wayland session
};

class SessionKindByEnvironment : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(SessionKindByEnvironment, SaysWhy) {
  const EnvironmentCase& c = GetParam();
  const auto why = WaylandByEnvironment(c.waylandDisplay, c.sessionType);
  if (c.why)
    EXPECT_EQ(why, c.why);
  else
    EXPECT_FALSE(why) << *why;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionKindByEnvironment,
    ::testing::Values(
        // An X11 desktop, and a console start without any display.
        EnvironmentCase{"", "x11", nullptr}, EnvironmentCase{"", "", nullptr},
        EnvironmentCase{"", "tty", nullptr},
        // A Wayland compositor's programs, X11 ones through Xwayland included.
        EnvironmentCase{"wayland-1", "", "WAYLAND_DISPLAY=wayland-1"},
        EnvironmentCase{"wayland-0", "wayland", "WAYLAND_DISPLAY=wayland-0"},
        // A session the login manager calls x11 whose programs reach a compositor still
        // has a compositor owning the screen.
        EnvironmentCase{"/run/user/1000/wayland-0", "x11",
                        "WAYLAND_DISPLAY=/run/user/1000/wayland-0"},
        // A program started without WAYLAND_DISPLAY (a service, a stripped environment).
        EnvironmentCase{"", "wayland", "XDG_SESSION_TYPE=wayland"},
        // Only the exact type counts.
        EnvironmentCase{"", "Wayland-ish", nullptr}));

TEST(SessionKindByLoginManager, OnlyWaylandCounts) {
  EXPECT_TRUE(WaylandByLoginManager("wayland"));
  for (const char* type : {"x11", "tty", "mir", "unspecified", ""})
    EXPECT_FALSE(WaylandByLoginManager(type)) << type;
}

}  // namespace
