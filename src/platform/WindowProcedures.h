// The window procedures of the program's windows, kept the same way by every desktop: each
// form's window starts with a procedure of its own, the logic may replace it by the address
// of one of its procedures (SetWindowLong with GWL_WNDPROC) and pass messages on to the
// replaced one (CallWindowProc). The desktop sends what the platform sends a window (hot
// keys, tray icon events, close requests) through Send.
#pragma once

#include <cstdint>
#include <map>

#include "platform/Forms.h"
#include "platform/Messages.h"
#include "platform/Screen.h"

namespace varnok::platform {

class WindowProcedures {
 public:
  // Twips per pixel come from the screen, read at each message.
  explicit WindowProcedures(const Screen& screen) : screen_(screen) {}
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

  const Screen& screen_;
  std::map<WNDPROC, WindowProc> procs_;
  std::map<WindowHandle, WNDPROC> current_;
  std::map<WindowHandle, WNDPROC> own_;  // each form's own procedure
  WNDPROC next_ = 0x10000;
};

}  // namespace varnok::platform
