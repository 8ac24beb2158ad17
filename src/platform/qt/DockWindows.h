// The taskbar of an X11 desktop: every EWMH dock window (_NET_WM_WINDOW_TYPE_DOCK) - panels,
// docks, their notification areas. Hiding unmaps the ones that are shown and remembers
// exactly which, so showing maps those back and no other. Until then a dock that maps again
// (the crash watchdog gives back the panels it hid once a new instance holds the lock; a
// panel restarts) or a new one that appears is hidden as well, and shown with the others.
#pragma once

#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>

#include <vector>

namespace varnok::platform {

class DockWindows : public QAbstractNativeEventFilter {
 public:
  ~DockWindows() override;

  // The dock windows of the desktop now, shown or not.
  static std::vector<xcb_window_t> Find();

  void Hide();
  // Until Show(), a dock that maps is hidden (and shown with the others); none is looked for
  // now.
  void KeepHidden() { Watch(true); }
  void Show();
  bool Hidden() const { return !hidden_.empty(); }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void Watch(bool watch);

  std::vector<xcb_window_t> hidden_;
  bool hiding_ = false;
};

}  // namespace varnok::platform
