// While locked, nothing of another client is drawn above the lock: a window of another
// client that is mapped or raised above the program's windows (an override-redirect
// notification, a managed window raised by its program, a panel) has the program's windows
// raised back above it at once, the lock window first and the windows over it in their
// order. Override-redirect windows are the program's, so the window manager has no say in
// it. (A panel that appears while locked is hidden instead: DockWindows.h.) While the
// program's windows live in the overlay window (Overlay.h) the X server keeps them above the
// root's children: only another client's window put into the overlay window is raised over.
//
// Driven by the root window's structure events (SubstructureNotify), never polled.
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <vector>

namespace varnok::platform {

class StayAbove {
 public:
  // `ours()`: the program's windows mapped while locked, lowest first (the lock window, then
  // the windows over it); asked only when they are raised.
  void OnEvent(const xcb_generic_event_t& event,
               const std::function<std::vector<xcb_window_t>()>& ours);

  // Raises the program's windows in that order, then its open pop-up menus.
  static void Raise(const std::vector<xcb_window_t>& ours);
};

}  // namespace varnok::platform
