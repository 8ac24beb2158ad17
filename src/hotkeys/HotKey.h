// The two global hot keys: their registration on the settings window, the window procedure
// that takes their WM_HOTKEY messages, and what each one does.
#pragma once

#include <cstdint>

#include "platform/Desktop.h"

namespace varnok::app {
class Program;
}

namespace varnok::hotkeys {

// The program hot key asks for the settings window, the lock hot key locks the screen.
inline constexpr int kProgramHotKey = 1001;
inline constexpr int kLockHotKey = 1002;

class HotKey {
 public:
  explicit HotKey(app::Program& program) : program_(program) {}

  // Registers one hot key on the settings window from its four boxes (modifiers, then the
  // key); on a save the old registration goes first. A combination another program holds
  // is said in a message box; the program goes on without that hot key.
  void Register(int id, bool unregisterFirst);

  // Takes WM_HOTKEY and passes every other message to the procedure it replaced.
  intptr_t HotKeyWndProc(platform::WindowHandle hwnd, uint32_t msg, uintptr_t wParam,
                         intptr_t lParam);
  void HotKeyAction(int32_t id);

  // The address of HotKeyWndProc, made on first use.
  platform::WNDPROC Address();

 private:
  app::Program& program_;
  platform::WNDPROC address_ = 0;
};

}  // namespace varnok::hotkeys
