// What the lock's guard asks ten times a second, kept between its ticks: the window the
// window manager names active (_NET_ACTIVE_WINDOW on the root) and the title of another
// client's window. Each is read from the X server once and again only after an event says
// it changed, so a tick while nothing happens makes no round trip to the server.
//
// The root's property changes are selected while the lock is up (LockStacking); only then
// is the active window kept. A title is kept while its window's property changes are
// selected, which the cache does itself for the one window it remembers.
#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <string>

namespace varnok::platform {

class ForegroundCache {
 public:
  ForegroundCache() = default;
  ~ForegroundCache();
  ForegroundCache(const ForegroundCache&) = delete;
  ForegroundCache& operator=(const ForegroundCache&) = delete;

  // On while the root's property changes reach the program; off forgets everything.
  void SetWatching(bool watching);
  // Forgets the active window, e.g. while the root's event selection is being made anew.
  void ForgetActive() { active_.reset(); }
  // Forgets the title too: the events that would tell of changes may still be queued.
  void Forget() {
    active_.reset();
    title_.reset();
  }

  // _NET_ACTIVE_WINDOW; XCB_NONE when unset.
  xcb_window_t ActiveWindow();
  // The title of another client's window (_NET_WM_NAME, else WM_NAME), in UTF-8.
  std::string Title(xcb_window_t window);

  void OnEvent(const xcb_generic_event_t& event);

 private:
  void Follow(xcb_window_t window);

  bool watching_ = false;
  std::optional<xcb_window_t> active_;
  xcb_window_t titled_ = XCB_NONE;  // the window whose title changes are selected
  std::optional<std::string> title_;
};

}  // namespace varnok::platform
