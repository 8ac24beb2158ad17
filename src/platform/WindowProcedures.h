// The window procedures of the program's windows, kept the same way by every desktop: each
// form's window starts with a procedure of its own, the logic may replace it by the address
// of one of its procedures (SetWindowLong with GWL_WNDPROC) and pass messages on to the
// replaced one (CallWindowProc). The desktop sends what the platform sends a window (hot
// keys, tray icon events, close requests) through Send.
#pragma once

#include <cstdint>
#include <map>

#include "platform/Desktop.h"

namespace varnok::platform {

// The mouse-key flags in wParam of a mouse message.
inline constexpr uintptr_t MK_LBUTTON = 0x01;
inline constexpr uintptr_t MK_RBUTTON = 0x02;
inline constexpr uintptr_t MK_SHIFT = 0x04;
inline constexpr uintptr_t MK_CONTROL = 0x08;
inline constexpr uintptr_t MK_MBUTTON = 0x10;

// x and y of a mouse message, in pixels, as lParam packs them.
inline constexpr intptr_t MAKELPARAM(int x, int y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                               static_cast<uint32_t>(x & 0xFFFF));
}

class WindowProcedures {
 public:
  // Twips per pixel come from the desktop, read at each message.
  explicit WindowProcedures(const Desktop& desktop) : desktop_(desktop) {}
  WindowProcedures(const WindowProcedures&) = delete;
  WindowProcedures& operator=(const WindowProcedures&) = delete;

  // A form's window, with its own procedure: WM_MOUSEMOVE becomes Form_MouseMove (button
  // and shift from wParam, x and y from lParam's pixels in twips), WM_CLOSE becomes
  // Form_CloseRequest, every other message is ignored.
  void AddForm(WindowHandle window, FormEvents& events);
  // The surface of a form with a drawn frame, with its own procedure: WM_MOUSEMOVE,
  // WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP and WM_LBUTTONDBLCLK become the Surface_ events
  // (pixels from lParam), every other message is ignored.
  void AddSurface(WindowHandle surface, FormEvents& events);
  // The window is gone, and with it its own procedure.
  void RemoveWindow(WindowHandle window);

  WNDPROC AddressOf(WindowProc proc);
  // 0 for a window that is not the program's.
  WNDPROC Get(WindowHandle window) const;
  // Returns the procedure replaced; 0 (and nothing changes) for a window that is not the
  // program's or an address that names no procedure.
  WNDPROC Set(WindowHandle window, WNDPROC proc);
  intptr_t Call(WNDPROC proc, WindowHandle window, uint32_t message, uintptr_t wParam,
                intptr_t lParam);
  // Through the window's current procedure; 0 for a window that is not the program's.
  intptr_t Send(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

 private:
  void AddOwn(WindowHandle window, WindowProc proc);

  const Desktop& desktop_;
  std::map<WNDPROC, WindowProc> procs_;
  std::map<WindowHandle, WNDPROC> current_;
  std::map<WindowHandle, WNDPROC> own_;  // each form's own procedure
  WNDPROC next_ = 0x10000;
};

}  // namespace varnok::platform
