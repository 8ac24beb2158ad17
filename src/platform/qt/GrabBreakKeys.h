// While locked, the keyboard cannot break the lock's grabs. With the XKB option
// grab:break_actions (or any keymap that binds XF86Ungrab or XF86ClearGrab) the X server ends
// every grab, or kills the client holding one, the moment such a key is pressed; no client is
// asked. So the lock takes those actions out of the server's keymaps before it grabs, and puts
// back exactly what it took at the unlock. Why this way: docs/grab-keys.md.
//
// Each keyboard device has a keymap of its own (another client may load one onto a single
// device), and the server acts on the keymap of the device a key comes from: every keyboard
// the X input extension lists is scrubbed, the core one and each device's, and a keyboard
// added while locked is scrubbed as it comes.
//
// What was taken is kept on the root window too (_VARNOK_GRAB_BREAK_ACTIONS): an instance
// that died while locked leaves the keymap safe while its watchdog covers, and the instance
// started again takes the record over and puts it back at its own unlock. A keymap another
// client loads while locked (setxkbmap, or onto one device) is seen at once and scrubbed
// again; at the unlock it stays, with its own grab-breaking actions back. While locked its
// changes are looked for first each time the event loop wakes, before any other event is
// handled: a grab-breaking key written and pressed in two steps finds it scrubbed (one client
// that does both in one request stream still wins: the server acts before any other client
// runs).
//
// On a connection of its own: Qt's is xcb's alone, and this one holds no grab, so a
// grab-breaking key (were one left) would not end it.
#pragma once

#include <QMetaObject>

#include <memory>
#include <vector>

#include "platform/qt/GrabBreakActions.h"

class QSocketNotifier;
struct _XDisplay;

namespace varnok::platform {

class GrabBreakKeys {
 public:
  GrabBreakKeys();
  ~GrabBreakKeys();
  GrabBreakKeys(const GrabBreakKeys&) = delete;
  GrabBreakKeys& operator=(const GrabBreakKeys&) = delete;

  // Connects once the event loop runs, so that the first lock does not wait for it (a
  // connection costs 2 to 20 ms); a lock before then connects itself.
  void Prepare();
  // At the lock, before the grabs: the actions go, and any change of the keymap is watched.
  void Hold();
  // At the unlock: the actions come back.
  void Release();

 private:
  bool Connect();
  // The X input device ids of every keyboard, masters and slaves; the core keyboard alone
  // where the server has no X input extension 2.
  std::vector<unsigned> Keyboards();
  // Takes the grab-breaking actions every keyboard's keymap holds now away, keeps them in the
  // records, and watches every keyboard's keymap.
  void Scrub();
  void OnEvents();

  _XDisplay* display_ = nullptr;
  int xkbEvent_ = 0;
  // The X input extension's opcode: its events tell of keyboards added; 0 without it.
  int xiOpcode_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
  // The event loop's wake-up, watched while held.
  QMetaObject::Connection awake_;
  bool held_ = false;
  grabbreak::Records records_;
};

}  // namespace varnok::platform
