// The taskbar of an X11 desktop: every EWMH dock window (_NET_WM_WINDOW_TYPE_DOCK) - panels,
// docks, their notification areas. Hiding unmaps the ones that are shown and remembers
// exactly which, so showing maps those back and no other.
#pragma once

#include <xcb/xcb.h>

#include <vector>

namespace varnok::platform {

class DockWindows {
 public:
  // The dock windows of the desktop now, shown or not.
  static std::vector<xcb_window_t> Find();

  void Hide();
  void Show();
  bool Hidden() const { return !hidden_.empty(); }

 private:
  std::vector<xcb_window_t> hidden_;
};

}  // namespace varnok::platform
