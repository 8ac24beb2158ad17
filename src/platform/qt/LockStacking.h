// Stacking and input focus while the lock is up. A window the window manager manages stays
// below an override-redirect window whatever is done to it, so while locked every window
// the program shows over the lock (the logon dialog, its message boxes: OwnWindows.h's
// OverLock) bypasses the window manager and stays on top as the lock window does; it is
// raised once mapped and takes the input focus. An ordinary form stays the window manager's,
// under the cover.
//
// The focus never falls to the window manager's choice while locked, or it would hand it to
// some other client, which the guard then closes: before one of the program's windows hides
// it goes to the program's newest other window, and when any window goes away the focus is
// taken back to the program's newest window, unless another client's window appeared
// meanwhile and took it.
//
// While locked the lock window covers every monitor (CoverArea.h) and the program's windows
// stay above every other client's: they live in the overlay window (Overlay.h), or are
// raised back where the server has none (StayAbove.h). Started and stopped by the lock's
// owner (LockLife.h), in its order.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>

#include <xcb/xcb.h>

#include <chrono>
#include <optional>
#include <vector>

#include "platform/qt/ForegroundCache.h"
#include "platform/qt/StayAbove.h"

class QWidget;

namespace varnok::platform {

class LockStacking : public QObject, public QAbstractNativeEventFilter {
 public:
  LockStacking();
  ~LockStacking() override;

  // From the cover's Show, once it and the windows over it are in the overlay window, to its
  // Hide: the root's structure events are followed, the windows over the lock kept on top and
  // focused, the foreground watched.
  void Start();
  void Stop();

  // Keeps the window above the others (HWND_TOPMOST), now if it is shown, else when it is.
  void SetTopmost(QWidget& w);

  // The program's top-level window that holds the X input focus, as its focus events tell;
  // XCB_NONE when another client's window, or none, has it.
  xcb_window_t OwnFocus() const { return ownFocus_; }
  // The active window when the lock began, until one of the program's windows has had the
  // focus since; XCB_NONE after that. The lock window's focus follows its map a moment later
  // (longer on a loaded machine): the window left active meanwhile did not come to the front.
  xcb_window_t ActiveBeforeFocus() const { return ownFocusSince_ ? XCB_NONE : activeAtStart_; }

  // The active window and titles the guard asks for, kept up to date by events while locked.
  ForegroundCache& Foreground() { return foreground_; }

  // The program's window that should have the focus: the newest one mapped while locked.
  xcb_window_t Top() const;
  // For a moment after a window went away while locked the focus is on its way back to Top().
  bool Reclaiming() const;

  // While input floods, the events that tell of the focus and the active window may wait
  // behind thousands of keys: the guard's next look reads them from the server afresh.
  void CatchUp();

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyFlags(QWidget& w) const;
  static void KeepAbove(QWidget& w, bool mapped);
  void OnMapped(xcb_window_t window);
  void Reclaim();
  void FocusTopUnlessOwn();
  static void Focus(xcb_window_t window);
  static xcb_window_t InputFocus();
  // The child of the root (or of the overlay window) that holds `window`: a managed
  // client's frame.
  static xcb_window_t TopLevel(xcb_window_t window);

  void TrackFocus(const xcb_generic_event_t& event);
  // A key event handled late (by its server time) means that other clients' windows may
  // have been mapped or raised meanwhile, their events still queued behind the keys: the
  // program's windows are raised again, every kRaiseEvery at most.
  void KeepUpWith(const xcb_generic_event_t& event);
  // Adds the structure events the lock follows to Qt's selection on the root window.
  void SelectRootEvents();
  // The program's windows on the lock, lowest first: the lock window, then the others in
  // the order they mapped.
  std::vector<xcb_window_t> Stack() const;

  bool active_ = false;
  xcb_window_t ownFocus_ = XCB_NONE;
  bool ownFocusSince_ = false;  // one of the program's windows has had the focus since Start
  xcb_window_t activeAtStart_ = XCB_NONE;
  std::vector<xcb_window_t> mapped_;  // the program's windows mapped while locked, oldest first
  std::chrono::steady_clock::time_point reclaimUntil_;
  // Other clients' windows mapped on the root while the focus is being taken back.
  std::vector<xcb_window_t> mappedSinceReclaim_;
  uint32_t rootMask_ = 0;  // Qt's own selection on the root, given back when unlocked
  // The smallest difference seen between the local clock and a key's server time, in ms:
  // a key handled at once. Kept from the lock on.
  std::optional<int32_t> keyDelay_;
  std::chrono::steady_clock::time_point raised_;
  StayAbove stayAbove_;
  ForegroundCache foreground_;
};

}  // namespace varnok::platform
