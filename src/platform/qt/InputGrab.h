// The keyboard and the pointer, taken for the program while the lock is up. Both grabs use
// owner_events, so typing and clicks still reach the program's own focused window and never
// another client's. They are taken on the lock window once it is viewable and on the root
// window until then, so no key slips past while the lock window maps.
//
// X11 grabs fail while another client holds one (an open menu) or the window is not
// viewable yet: they are tried again every few ms for about a second, then every 100 ms for
// as long as they are wanted. A failure that outlasts the first second goes to the event
// log, and so does the late success; nothing claims a grab that is not held. An instance
// started again after a crash takes them from the crash watchdog's cover in one server grab
// (watchdog/Protocol.h), so that no other client gets the keyboard in between.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QTimer>

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/EventLog.h"

namespace varnok::platform {

class InputGrab : public QAbstractNativeEventFilter {
 public:
  explicit InputGrab(EventLog& log);
  ~InputGrab() override;
  InputGrab(const InputGrab&) = delete;
  InputGrab& operator=(const InputGrab&) = delete;

  void Start();
  void Stop();
  // Both grabs are held, on the lock window when it is shown.
  bool Settled() const;
  // Both grabs are held on the shown lock window: the lock holds.
  bool Covered() const;
  // What keeps the lock from holding, for the event log; empty when it holds.
  std::string Missing() const;
  // Called each time the grabs settle on the shown lock window (traced `lock covered`).
  void OnCovered(std::function<void()> onCovered) { onCovered_ = std::move(onCovered); }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  enum Device { kKeyboard, kPointer };
  // Where the grabs belong now: the shown lock window, else the root window.
  xcb_window_t Target() const;
  void Try();
  // Grabs what is not yet held on `window`; returns the worst status (0: both held there).
  uint8_t GrabOn(xcb_window_t window);
  void Schedule();
  void Report(uint8_t status);
  void MarkHeld(xcb_window_t cover);
  // Selects the focus events of the crash watchdog's cover, which holds the grabs after a
  // crash: its NotifyUngrab is the moment to grab (the event filter tries at once). Notes the
  // cover of the watchdog that started this instance, if one is up.
  void WatchWatchdog();
  // Takes the grabs from the watchdog that started this instance in one go, under a server
  // grab: its cover's connection is ended (its grabs go with it) and ours are taken and
  // marked, so that no other client runs in between. Returns the worst status as GrabOn;
  // kAlreadyGrabbed untouched when there is no such watchdog cover up.
  uint8_t TakeFromWatchdog(xcb_window_t cover);
  uint8_t TakeUnderServerGrab(xcb_window_t cover);

  EventLog& log_;
  QTimer timer_;
  bool wanted_ = false;
  xcb_window_t on_[2] = {XCB_NONE, XCB_NONE};  // where each device is grabbed
  std::chrono::steady_clock::time_point since_;
  bool failureLogged_ = false;
  bool traced_ = false;
  uint8_t lastFailure_ = XCB_GRAB_STATUS_SUCCESS;
  std::chrono::steady_clock::time_point watchdogLooked_{};
  xcb_window_t parentWatchdog_ = XCB_NONE;  // the cover of the watchdog that started us
  std::function<void()> onCovered_;
};

}  // namespace varnok::platform
