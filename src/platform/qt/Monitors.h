// The monitors of the X screen as RandR 1.5 describes them, in device pixels: the lock
// window covers all of them, and dialogs over it are centred on the primary one. Without
// RandR monitors (an old server) the root window stands for a single monitor.
#pragma once

#include <QRect>

#include <xcb/xcb.h>

namespace varnok::platform::monitors {

struct Layout {
  QRect all;      // the smallest rectangle holding every monitor
  QRect primary;  // the primary monitor, else the first one
};

Layout Current();

// True for an event after which the monitors may be others: RandR announces a change, or
// the root window was configured (the server does that when a monitor is set or deleted), or
// one of its children was, whose event may stand for the root's that Qt dropped.
bool MayHaveChanged(const xcb_generic_event_t& event);

}  // namespace varnok::platform::monitors
