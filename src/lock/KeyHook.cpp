#include "lock/KeyHook.h"
#include "platform/Keys.h"
#include "platform/Messages.h"

namespace varnok::lock {

intptr_t KeyHook::KeyHookProc(int nCode, uintptr_t wParam,
                              const platform::KBDLLHOOKSTRUCT* lParam) {
  using namespace platform;
  if (nCode == HC_ACTION && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN ||
                             wParam == WM_KEYUP || wParam == WM_SYSKEYUP)) {
    KeyHookInfo = *lParam;
    const uint32_t key = KeyHookInfo.vkCode;
    const bool alt = (KeyHookInfo.flags & LLKHF_ALTDOWN) != 0;
    // Ctrl comes from the tracked key state, not from the event.
    const bool ctrl = (keyboard_.GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool blocked = (alt && (key == VK_TAB || key == VK_ESCAPE || key == VK_F4)) ||
                         (ctrl && key == VK_ESCAPE) || key == VK_LWIN || key == VK_RWIN ||
                         key == VK_APPS || key == VK_SLEEP || key == VK_UNMAPPED;
    if (blocked) return 1;
  }
  // Passed on: the desktop hands the event to whatever comes next itself.
  return 0;
}

}  // namespace varnok::lock
