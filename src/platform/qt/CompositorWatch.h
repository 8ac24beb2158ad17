// Whether a compositor runs: a client owns the selection _NET_WM_CM_S0. A compositor that
// starts, ends or is replaced while locked is told at once by the X server (XFixes selection
// notify), so the lock can take the form it has under a compositor, or without one.
#pragma once

#include <xcb/xcb.h>

namespace varnok::platform {

class CompositorWatch {
 public:
  // From the lock to the unlock; without the XFixes extension nothing is told.
  void Start();
  void Stop();

  // True when `event` tells that the selection got a new owner or lost its owner.
  bool Changed(const xcb_generic_event_t& event) const;

 private:
  bool watching_ = false;
  uint8_t notify_ = 0;  // the selection notify event's code on this server; 0: unknown
};

}  // namespace varnok::platform
