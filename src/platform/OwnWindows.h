// The program's own windows: their styles, their window procedures and their placement.
#pragma once

#include <cstdint>

#include "platform/Messages.h"

namespace varnok::platform {

inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr intptr_t WS_EX_LAYERED = 0x80000;
inline constexpr uint32_t LWA_ALPHA = 2;
inline constexpr intptr_t HWND_TOPMOST = -1;
inline constexpr uint32_t SWP_NOSIZE = 1;
inline constexpr uint32_t SWP_NOMOVE = 2;
inline constexpr uint32_t SWP_SHOWWINDOW = 64;

class OwnWindows {
 public:
  virtual ~OwnWindows() = default;
  // GWL_WNDPROC reads and sets the window procedure by address; setting returns the one
  // replaced.
  virtual intptr_t GetWindowLong(WindowHandle window, int index) = 0;
  virtual intptr_t SetWindowLong(WindowHandle window, int index, intptr_t value) = 0;
  // The address of a procedure of the logic, valid for the life of the desktop, so it can
  // be installed with SetWindowLong(GWL_WNDPROC).
  virtual WNDPROC AddressOf(WindowProc proc) = 0;
  // Runs the procedure at `proc` for the message; 0 when there is none at that address.
  virtual intptr_t CallWindowProc(WNDPROC proc, WindowHandle window, uint32_t message,
                                  uintptr_t wParam, intptr_t lParam) = 0;
  virtual void SetLayeredWindowAttributes(WindowHandle window, uint32_t colorKey, uint8_t alpha,
                                          uint32_t flags) = 0;
  virtual void SetWindowPos(WindowHandle window, intptr_t insertAfter, int x, int y, int cx, int cy,
                            uint32_t flags) = 0;
};

}  // namespace varnok::platform
