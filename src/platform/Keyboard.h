// The keyboard as the program holds it: global hot keys, the state of a key, and the
// low-level keyboard hook that takes the whole keyboard while the screen is locked.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Handles.h"

namespace varnok::platform {

// The low-level keyboard hook: its type, its event record and the record's Alt flag.
inline constexpr int WH_KEYBOARD_LL = 13;
inline constexpr int HC_ACTION = 0;
inline constexpr uint32_t LLKHF_ALTDOWN = 0x20;
struct KBDLLHOOKSTRUCT {
  uint32_t vkCode = 0;
  uint32_t scanCode = 0;
  uint32_t flags = 0;
  uint32_t time = 0;
  uint32_t dwExtraInfo = 0;
};
// A low-level keyboard hook, in place while this object lives. While one lives the keyboard
// belongs to the program: every key event of the desktop passes the hook first, and none
// reaches another program (the real desktop grabs the keyboard and the pointer while the lock
// cover, which the logic shows with the hook, is shown).
class Hook {
 public:
  virtual ~Hook() = default;
};
// Returns non-zero to keep the event from everyone.
using LowLevelKeyboardProc =
    std::function<intptr_t(int nCode, uintptr_t wParam, const KBDLLHOOKSTRUCT* lParam)>;

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // A system-wide hot key of `window`: while registered, its key combination reaches no
  // other program, and each press arrives at the window's procedure as WM_HOTKEY with
  // wParam = id, also while the keyboard hook runs and the lock holds the keyboard.
  // `modifiers` is a sum of MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN; `virtualKey` a
  // virtual-key code (0 registers a combination no key can press). False when another
  // program holds the combination, or the window already has a hot key with this id.
  virtual bool RegisterHotKey(WindowHandle window, int id, uint32_t modifiers,
                              uint32_t virtualKey) = 0;
  // False when the window has no hot key with this id.
  virtual bool UnregisterHotKey(WindowHandle window, int id) = 0;

  // Bit 15 set: the key is down.
  virtual int16_t GetKeyState(int virtualKey) = 0;
  // Installs `proc` in front of every key event of the desktop, for as long as the returned
  // hook lives; destroying it removes the hook (and gives the keyboard back once no hook is
  // left). Null on failure.
  virtual std::unique_ptr<Hook> SetWindowsHookEx(int idHook, LowLevelKeyboardProc proc) = 0;
};

}  // namespace varnok::platform
