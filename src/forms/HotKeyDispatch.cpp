/*
 * Routes the two global hot keys. Address turns HotKeyWndProc into a window procedure address
 * once. That procedure passes each WM_HOTKEY id to HotKeyAction and hands every other message to
 * the procedure kept in the shared state's PrevWndProc. While the shared state says the screen is
 * locked, every hot key does nothing.
 */
#include "forms/HotKeyDispatch.h"

#include <exception>
#include <string>

#include "forms/frmLock.h"
#include "forms/frmLogon.h"
#include "forms/frmMain.h"
#include "hotkeys/HotKey.h"
#include "platform/Messages.h"

namespace varnok::forms {

platform::WNDPROC HotKeyDispatch::Address() {
  // An address of 0 means none has been made yet. The lambda calls back through this object, so
  // the dispatcher must outlive any window procedure that uses the address.
  if (address_ == 0)
    address_ = ctx_.platform.ownWindows.AddressOf(
        [this](platform::WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
          return HotKeyWndProc(hwnd, msg, wParam, lParam);
        });
  return address_;
}

intptr_t HotKeyDispatch::HotKeyWndProc(platform::WindowHandle hwnd, uint32_t msg, uintptr_t wParam,
                                       intptr_t lParam) {
  if (msg == platform::WM_HOTKEY) {
    HotKeyAction(static_cast<int32_t>(wParam));
    return 1;
  }
  return ctx_.platform.ownWindows.CallWindowProc(ctx_.state.PrevWndProc, hwnd, msg, wParam, lParam);
}

void HotKeyDispatch::HotKeyAction(int32_t id) {
  // A hot key's action never takes the program down: its errors are dropped, as a press
  // that did nothing.
  try {
    if (ctx_.state.IsLocked) return;
    if (id == hotkeys::kProgramHotKey) {
      frmMain& main = ctx_.windows.Main();
      // isRunOnce counts presses: only the press that takes it from 0 to 1 shows the logon window,
      // and later presses only raise the count.
      ++main.isRunOnce;
      if (main.isRunOnce == 1) ctx_.windows.Logon().Show();
    } else if (id == hotkeys::kLockHotKey) {
      ctx_.windows.Lock().LockScreenFun();
    }
  } catch (const std::exception& e) {
    ctx_.platform.log.LogEvent(std::string("hot key ") + std::to_string(id) + ": " + e.what());
  }
}

}  // namespace varnok::forms
