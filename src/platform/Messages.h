// The window messages every layer shares: their numbers (Windows', as the logic and the
// transcripts use them), the flags and points they carry, and the window procedures that
// handle them.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/Handles.h"

namespace varnok::platform {

inline constexpr uint32_t WM_MOVE = 0x3;
inline constexpr uint32_t WM_SIZE = 0x5;
// wParam: WA_INACTIVE (0), WA_ACTIVE (1) or WA_CLICKACTIVE (2).
inline constexpr uint32_t WM_ACTIVATE = 0x6;
inline constexpr uint32_t WM_CLOSE = 0x10;
inline constexpr uint32_t WM_SYSCOLORCHANGE = 0x15;
// Sent to the window under the pointer at every pointer move, before the mouse message.
inline constexpr uint32_t WM_SETCURSOR = 0x20;
inline constexpr uint32_t WM_KEYDOWN = 0x100;
inline constexpr uint32_t WM_KEYUP = 0x101;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x104;
inline constexpr uint32_t WM_SYSKEYUP = 0x105;
inline constexpr uint32_t WM_SYSCOMMAND = 0x112;
inline constexpr uintptr_t SC_CLOSE = 0xF060;

// Mouse messages. A tray icon reports its mouse events as its callback message
// (WM_MOUSEMOVE here) with one of the button messages in lParam.
inline constexpr uint32_t WM_MOUSEMOVE = 0x200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x201;
inline constexpr uint32_t WM_LBUTTONUP = 0x202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x204;
inline constexpr uint32_t WM_RBUTTONUP = 0x205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x206;
inline constexpr uint32_t WM_MOUSELEAVE = 0x2A3;
// A registered hot key was pressed; wParam is its id.
inline constexpr uint32_t WM_HOTKEY = 0x312;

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

// A window procedure: every message sent to a window of the program goes through the
// procedure installed on it (GWL_WNDPROC), which may pass it on with CallWindowProc. A
// form's own procedure turns WM_MOUSEMOVE into Form_MouseMove (x and y in twips), WM_CLOSE
// into Form_CloseRequest, WM_SIZE into Form_Resize, and ignores the rest. The desktop also
// sends WM_MOVE, WM_ACTIVATE, WM_SETCURSOR and WM_SYSCOLORCHANGE to every form, for the
// procedures put in front of the form's own.
using WindowProc = std::function<intptr_t(WindowHandle window, uint32_t message, uintptr_t wParam,
                                          intptr_t lParam)>;
// The address of a window procedure, as GetWindowLong(GWL_WNDPROC) reports it; 0 for none.
using WNDPROC = intptr_t;

}  // namespace varnok::platform
