// The desktop the program runs on: message boxes, the screen, timers and the event loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Forms.h"
#include "platform/Keys.h"

namespace varnok::platform {

// Message box styles, the platform's numbers.
inline constexpr int MB_OK = 0;
inline constexpr int MB_ICONERROR = 16;
inline constexpr int MB_ICONQUESTION = 32;
inline constexpr int MB_ICONWARNING = 48;
inline constexpr int MB_ICONINFORMATION = 64;

// Window messages, commands, styles and flags, the platform's numbers.
inline constexpr uint32_t WM_MOVE = 0x3;
inline constexpr uint32_t WM_SIZE = 0x5;
// wParam: WA_INACTIVE (0), WA_ACTIVE (1) or WA_CLICKACTIVE (2).
inline constexpr uint32_t WM_ACTIVATE = 0x6;
inline constexpr uint32_t WM_CLOSE = 0x10;
inline constexpr uint32_t WM_SYSCOLORCHANGE = 0x15;
// Sent to the window under the pointer at every pointer move, before the mouse message.
inline constexpr uint32_t WM_SETCURSOR = 0x20;
inline constexpr uint32_t WM_SYSCOMMAND = 0x112;
inline constexpr uintptr_t SC_CLOSE = 0xF060;
inline constexpr uint32_t WM_KEYDOWN = 0x100;
inline constexpr uint32_t WM_KEYUP = 0x101;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x104;
inline constexpr uint32_t WM_SYSKEYUP = 0x105;
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;
inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr intptr_t WS_EX_LAYERED = 0x80000;
inline constexpr uint32_t LWA_ALPHA = 2;
inline constexpr intptr_t HWND_TOPMOST = -1;
inline constexpr uint32_t SWP_NOSIZE = 1;
inline constexpr uint32_t SWP_NOMOVE = 2;
inline constexpr uint32_t SWP_SHOWWINDOW = 64;

// A rectangle of the screen in pixels, right and bottom excluded.
struct RECT {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const RECT&) const = default;
};

// The low-level keyboard hook: its type, its event record and the record's Alt flag.
inline constexpr int WH_KEYBOARD_LL = 13;
inline constexpr int HC_ACTION = 0;
inline constexpr uint32_t LLKHF_ALTDOWN = 0x20;
struct KBDLLHOOKSTRUCT {
  uint32_t vkCode = 0;
  uint32_t scanCode = 0;
  uint32_t flags = 0;
  uint32_t time = 0;
  uint32_t dwExtraInfo = 0;
};
// A low-level keyboard hook, in place while this object lives. While one lives the keyboard
// belongs to the program: every key event of the desktop passes the hook first, and none
// reaches another program (the real desktop grabs the keyboard and the pointer while the lock
// cover, which the logic shows with the hook, is shown).
class Hook {
 public:
  virtual ~Hook() = default;
};
// Returns non-zero to keep the event from everyone.
using LowLevelKeyboardProc =
    std::function<intptr_t(int nCode, uintptr_t wParam, const KBDLLHOOKSTRUCT* lParam)>;

// How long another program's window must hold the foreground before it counts as having it.
inline constexpr int kForegroundSettleMs = 50;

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

// A timer of a form. Ticks arrive on the user-interface thread while enabled.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // A modal box with one OK button; returns when dismissed. Events keep running
  // while it is open. `owner` is null for an application box.
  virtual void MessageBox(const Form* owner, std::string_view text, std::string_view caption,
                          int style) = 0;
  // Lets pending events run, then returns.
  virtual void DoEvents() = 0;
  // Waits about `ms` milliseconds. The real desktop keeps painting and taking input
  // meanwhile (handled at the next DoEvents or when the caller returns); the simulated one
  // advances its clock and lets the script go on by one command.
  virtual void Sleep(int ms) = 0;
  // Milliseconds of a clock that only moves forward, from an arbitrary start.
  virtual int64_t GetTickCount() = 0;

  // The primary screen in twips, and the twips in one pixel.
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  virtual int TwipsPerPixelX() const = 0;
  virtual int TwipsPerPixelY() const = 0;
  // The part of the screen windows may fill (the screen less its panels), pixels; nothing
  // when the desktop does not say.
  virtual std::optional<RECT> GetWorkArea() = 0;

  // `name` is "FORM.TIMER", e.g. "frmLock.checkTask". Created disabled.
  virtual std::unique_ptr<Timer> CreateTimer(std::string_view name, int intervalMs,
                                             std::function<void()> onTick) = 0;

  // Windows of any program. "Shell_TrayWnd" with no title finds the taskbar (every
  // panel of the desktop, hidden and shown together); 0 when there is none.
  virtual WindowHandle FindWindow(std::string_view className, const char* title) = 0;
  virtual void ShowWindow(WindowHandle window, int command) = 0;
  // The window that has the foreground, or 0. A window of the program counts at once;
  // another program's window only once it has held the foreground for
  // kForegroundSettleMs: when a window goes, the window manager hands the focus to some
  // other window for a moment before the program takes it back, and the lock's guard must
  // not close a window that held it only for that moment. 0 while it settles.
  virtual WindowHandle GetForegroundWindow() = 0;
  virtual std::string GetWindowText(WindowHandle window) = 0;
  // Only WM_CLOSE is posted: to another program's window it is a polite close request.
  virtual void PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) = 0;

  // Styles, window procedures and placement of the program's own windows. GWL_WNDPROC
  // reads and sets the window procedure by address; setting returns the one replaced.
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

  // A system-wide hot key of `window`: while registered, its key combination reaches no
  // other program, and each press arrives at the window's procedure as WM_HOTKEY with
  // wParam = id, also while the keyboard hook runs and the lock holds the keyboard.
  // `modifiers` is a sum of MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN; `virtualKey` a
  // virtual-key code (0 registers a combination no key can press). False when another
  // program holds the combination, or the window already has a hot key with this id.
  virtual bool RegisterHotKey(WindowHandle window, int id, uint32_t modifiers,
                              uint32_t virtualKey) = 0;
  // False when the window has no hot key with this id.
  virtual bool UnregisterHotKey(WindowHandle window, int id) = 0;

  // Opens the address in the desktop's handler for it (a web browser), never through a
  // command line. False when no handler took it.
  virtual bool OpenUrl(std::string_view url) = 0;

  // Bit 15 set: the key is down.
  virtual int16_t GetKeyState(int virtualKey) = 0;
  // Installs `proc` in front of every key event of the desktop, for as long as the returned
  // hook lives; destroying it removes the hook (and gives the keyboard back once no hook is
  // left). Null on failure.
  virtual std::unique_ptr<Hook> SetWindowsHookEx(int idHook, LowLevelKeyboardProc proc) = 0;
};

}  // namespace varnok::platform
