// The windows of every program on the desktop, as the lock's guard sees them: the taskbar,
// the foreground window, titles and close requests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Handles.h"

namespace varnok::platform {

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

// How long another program's window must hold the foreground before it counts as having it.
inline constexpr int kForegroundSettleMs = 50;

class DesktopWindows {
 public:
  virtual ~DesktopWindows() = default;
  // "Shell_TrayWnd" with no title finds the taskbar (every panel of the desktop, hidden and
  // shown together); 0 when there is none.
  virtual WindowHandle FindWindow(std::string_view className, const char* title) = 0;
  virtual void ShowWindow(WindowHandle window, int command) = 0;
  // The window that has the foreground, or 0. A window of the program counts at once;
  // another program's window only once it has held the foreground for
  // kForegroundSettleMs: when a window goes, the window manager hands the focus to some
  // other window for a moment before the program takes it back, and the lock's guard must
  // not close a window that held it only for that moment. 0 while it settles.
  virtual WindowHandle GetForegroundWindow() = 0;
  virtual std::string GetWindowText(WindowHandle window) = 0;
  // Only WM_CLOSE is posted: to another program's window it is a polite close request, to
  // one of the program's a close that runs once the caller has returned.
  virtual void PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) = 0;
};

}  // namespace varnok::platform
