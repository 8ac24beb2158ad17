// The keyboard and the pointer, taken for the program while the lock is up.
//
// The keyboard is held by a connection of its own (watchdog/GrabConnection.h), grabbed on the
// root for the whole lock: it owns no resource, so no other client can end it (XKillClient on
// the lock's windows ends Qt's connection, never this one), and the crash watchdog keeps a copy
// of it open, so the keyboard stays grabbed while the program is dead and passes to the instance
// started again (which adopts the copy it is handed) with no gap. Its keys are read here and sent
// to the program's own focused window on Qt's connection (a synthetic event, to the window id the
// program knows, never to whatever window has the input focus), so they take the road every key
// takes (KeyRouter: the hook, the hot keys, then Qt). The focus events its grab and ungrab cause
// on the program's windows are kept from Qt, which would deactivate the logon dialog. Where no
// such connection can be made the keyboard is grabbed on Qt's connection as the pointer is (the
// event log says so).
//
// The pointer is grabbed on Qt's connection with owner_events, so clicks still reach the
// program's own windows and never another client's. The grabs are taken on the lock window once
// it is viewable and on the root window until then, so nothing slips past while it maps.
//
// X11 grabs fail while another client holds one (an open menu) or the window is not
// viewable yet: they are tried again every few ms for about a second, then every 100 ms for
// as long as they are wanted. A failure that outlasts the first second goes to the event
// log, and so does the late success; nothing claims a grab that is not held. Grabs once held
// on the cover and then lost (X11 lets a client that can rewrite the keymap and type through
// XTEST end every grab, and grab first) are tried again every few ms for a second, then every
// 20 ms; when the first try after the loss fails, OnTaken says so (and again once held). An
// instance started again after a crash takes the pointer (and the keyboard, where there was no grab
// connection) from the crash watchdog's cover in one server grab (watchdog/Protocol.h), so
// that no other client gets them in between.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QSocketNotifier>
#include <QTimer>

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/EventLog.h"
#include "watchdog/GrabConnection.h"

namespace varnok::platform {

class InputGrab : public QAbstractNativeEventFilter {
 public:
  explicit InputGrab(EventLog& log);
  ~InputGrab() override;
  InputGrab(const InputGrab&) = delete;
  InputGrab& operator=(const InputGrab&) = delete;

  // An instance started again by the crash watchdog adopts the grab connection it was handed
  // (watchdog/Protocol.h), held for the lock it starts with.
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
  // Called with true when grabs held on the cover were lost and could not be taken back at
  // once (another client holds one), with false once they are held on the cover again.
  void OnTaken(std::function<void(bool taken)> onTaken) { onTaken_ = std::move(onTaken); }

  // The grab connection's descriptor while the lock is up, -1 without one: the crash watchdog
  // gets a copy.
  int KeyboardConnection() const;
  // Called with the new grab connection's descriptor when one is made anew while locked (the
  // one before ended): the crash watchdog's copy of the old one holds nothing any more.
  void OnKeysRenewed(std::function<void(int fd)> onRenewed) {
    onKeysRenewed_ = std::move(onRenewed);
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  enum Device { kKeyboard, kPointer };
  // Where the grabs belong now: the shown lock window, else the root window.
  xcb_window_t Target() const;
  void Try();
  // Grabs what is not yet held on `window` on Qt's connection (the pointer, and the keyboard
  // without a grab connection); returns the worst status (0: both held there).
  uint8_t GrabOn(xcb_window_t window);
  // The keyboard is held: by the grab connection, or (without one) by Qt's on `window`.
  bool KeyboardHeld(xcb_window_t window) const;
  // Asks for the grab connection's grab when it is not held; the status.
  uint8_t GrabKeys();
  // Keeps the connection there is while it lives; else adopts the one handed over, else opens
  // one (logged when it cannot).
  void OpenKeys();
  // A new grab connection, made ahead of a lock; null where none can be made (the lock asks
  // again, and logs why).
  static std::unique_ptr<watchdog::GrabConnection> OpenKeysConnection();
  // Makes `connection` the grab connection, read from the event loop from now on.
  void KeepKeys(std::unique_ptr<watchdog::GrabConnection> connection);
  void CloseKeys();
  // The grab connection's keys, each sent on to the program's focused window; false once the
  // connection has ended.
  bool DeliverKeys();
  // DeliverKeys, and a new connection when that one has ended.
  void ForwardKeys();
  void Forward(const xcb_key_press_event_t& key);
  void Schedule();
  void Report(uint8_t status);
  void MarkHeld(xcb_window_t cover);
  // Grabs held on the cover were ended: tried again at once and quickly from now on.
  void Lost();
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
  xcb_window_t coveredOn_ = XCB_NONE;  // the cover the grabs were last told settled on
  uint8_t lastFailure_ = XCB_GRAB_STATUS_SUCCESS;
  std::chrono::steady_clock::time_point watchdogLooked_{};
  xcb_window_t parentWatchdog_ = XCB_NONE;  // the cover of the watchdog that started us
  std::function<void()> onCovered_;
  std::function<void(bool taken)> onTaken_;
  bool heldOnCover_ = false;  // the grabs settled on the cover since the lock
  bool lost_ = false;         // ... and were lost since
  bool takenTold_ = false;    // OnTaken(true) was told for this loss
  std::function<void(int fd)> onKeysRenewed_;
  // The grab connection, made at the start and kept from lock to lock; null where none could be
  // made (the keyboard is grabbed on Qt's connection then).
  std::unique_ptr<watchdog::GrabConnection> keys_;
  std::unique_ptr<QSocketNotifier> keysNotifier_;
  // Handed over by the crash watchdog at this instance's start, for its first lock.
  std::unique_ptr<watchdog::GrabConnection> inherited_;
  bool keysLogged_ = false;  // the fallback is logged once a lock
};

}  // namespace varnok::platform
