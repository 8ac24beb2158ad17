// The process-wide state the windows share: the bottom of the program's own layers, below
// the forms and the mechanisms they use. One instance per program, owned by the program that
// builds the windows; everything starts as 0, False or empty.
#pragma once

#include <cstdint>
#include <memory>

#include "config/ADO.h"
#include "platform/Keyboard.h"
#include "platform/Tray.h"

namespace varnok::state {

struct ProcessState {
  bool IsExitApp = false;     // end the program when the settings window unloads
  bool IsLocked = false;      // the lock screen is up
  bool IsWayland = false;     // a Wayland session: the login manager locks, never the program
  bool IsAddUsbOpen = false;  // the device list window is loaded
  bool IsAddUsb = false;      // the next successful logon opens the device list
  std::unique_ptr<platform::Hook> KeyHookHandle;  // the keyboard hook while locked
  intptr_t OrigWndProc = 0;  // the settings window's procedure before the hot-key one
  intptr_t PrevWndProc = 0;  // what the replacement returned
  std::unique_ptr<ado::Connection> AdoConn;
  std::unique_ptr<ado::Recordset> AdoRs;
  platform::NOTIFYICONDATA TrayData;  // the tray icon's record, as the last add filled it
  platform::IconHandle TrayIcon = 0;  // the settings window's icon once shown in the tray
};

}  // namespace varnok::state
