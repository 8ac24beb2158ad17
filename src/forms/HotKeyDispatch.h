// What the two global hot keys do: the settings window's replacement procedure takes their
// WM_HOTKEY messages and carries out each one's action; their registration is hotkeys'.
#pragma once

#include <cstdint>

#include "forms/Windows.h"
#include "platform/Messages.h"

namespace varnok::forms {

class HotKeyDispatch {
 public:
  explicit HotKeyDispatch(const Context& context) : ctx_(context) {}

  // Takes WM_HOTKEY and passes every other message to the procedure it replaced.
  intptr_t HotKeyWndProc(platform::WindowHandle hwnd, uint32_t msg, uintptr_t wParam,
                         intptr_t lParam);
  // The program hot key asks for the settings window, the lock hot key locks the screen.
  void HotKeyAction(int32_t id);

  // The address of HotKeyWndProc, made on first use.
  platform::WNDPROC Address();

 private:
  const Context ctx_;
  platform::WNDPROC address_ = 0;
};

}  // namespace varnok::forms
