// The notification area (tray) of the desktop's panel.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Forms.h"
#include "platform/Messages.h"

namespace varnok::platform {

inline constexpr uint32_t NIM_ADD = 0;
inline constexpr uint32_t NIM_MODIFY = 1;
inline constexpr uint32_t NIM_DELETE = 2;
inline constexpr uint32_t NIF_MESSAGE = 1;
inline constexpr uint32_t NIF_ICON = 2;
inline constexpr uint32_t NIF_TIP = 4;

// An icon's record, in its first, 88-byte form.
struct NOTIFYICONDATA {
  uint32_t cbSize = 0;
  WindowHandle hWnd = 0;  // the window its mouse events are sent to
  uint32_t uID = 0;       // with hWnd, names the icon
  uint32_t uFlags = 0;    // which of the fields below count (NIF_...)
  uint32_t uCallbackMessage = 0;
  IconHandle hIcon = 0;
  std::string szTip;  // at most 63 bytes
};

class Tray {
 public:
  virtual ~Tray() = default;
  // NIM_ADD puts an icon into the notification area, NIM_DELETE takes it out. While it is
  // there, each mouse event on it is sent to hWnd's procedure as uCallbackMessage with
  // wParam = uID and lParam = the mouse message (WM_LBUTTONDOWN ... WM_RBUTTONUP). An icon
  // added while no panel offers a notification area appears once one does. False when the
  // request failed (an icon added twice, a deleted one that is not there).
  virtual bool Shell_NotifyIcon(uint32_t message, const NOTIFYICONDATA& data) = 0;
};

}  // namespace varnok::platform
