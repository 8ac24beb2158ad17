// The desktop through Qt and xcb: modal message boxes, the primary screen, timers, event
// processing, windows of every program (the taskbar, the foreground window, titles, close
// requests), the program's window procedures, the lock window's style, global hot keys,
// and the low-level keyboard hook. The lock itself, from its cover's Show to its Hide
// (grabs included), is LockLife's.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/Browser.h"
#include "platform/DesktopWindows.h"
#include "platform/EventLog.h"
#include "platform/EventLoop.h"
#include "platform/Keyboard.h"
#include "platform/MessageBoxes.h"
#include "platform/OwnWindows.h"
#include "platform/Screen.h"
#include "platform/Timers.h"
#include "platform/WindowProcedures.h"
#include "platform/qt/GlobalHotKeys.h"
#include "platform/qt/KeyRouter.h"
#include "platform/qt/KeySymbols.h"
#include "platform/qt/KeyboardHook.h"
#include "platform/qt/LockLife.h"
#include "platform/qt/LockStacking.h"
#include "platform/qt/QtTimers.h"

namespace varnok::platform {

// It serves every concern of the desktop the logic sees, one interface each.
class QtDesktop : public MessageBoxes,
                  public EventLoop,
                  public Screen,
                  public Timers,
                  public DesktopWindows,
                  public OwnWindows,
                  public Keyboard,
                  public Browser {
 public:
  // VARNOK_TRACE=1: every message box is also written to stderr as a line
  // `msgbox OWNER STYLE "CAPTION" "TEXT"`, then its buttons as `box buttons "TEXT"...`, and
  // the lock's steps as `taskbar lookup NS`, `grab held NS`, `lock covered NS`, and each hot
  // key press as `hotkey ID NS` (wall-clock ns), for tests and benchmarks. Windows with a drawn
  // frame add `form resized FORM WxH`, `surface drawn FORM WxH NS` (the drawing since the last time
  // it was shown) and `surface painted WxH NS` (putting it on the window), durations in ns.
  explicit QtDesktop(EventLog& log);
  ~QtDesktop() override;
  QtDesktop(const QtDesktop&) = delete;
  QtDesktop& operator=(const QtDesktop&) = delete;

  void MessageBox(const Form* owner, std::string_view text, std::string_view caption,
                  int style) override;
  void DoEvents() override;
  void Sleep(int ms) override;
  int64_t GetTickCount() override;
  int ScreenWidth() const override;
  int ScreenHeight() const override;
  int TwipsPerPixelX() const override;
  int TwipsPerPixelY() const override;
  // _NET_WORKAREA of the current desktop; without it, what Qt takes for the primary
  // screen's free part.
  std::optional<RECT> GetWorkArea() override;
  std::unique_ptr<Timer> CreateTimer(std::string_view name, int intervalMs,
                                     std::function<void()> onTick) override;

  WindowHandle FindWindow(std::string_view className, const char* title) override;
  void ShowWindow(WindowHandle window, int command) override;
  WindowHandle GetForegroundWindow() override;
  std::string GetWindowText(WindowHandle window) override;
  void PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam,
                   intptr_t lParam) override;

  intptr_t GetWindowLong(WindowHandle window, int index) override;
  intptr_t SetWindowLong(WindowHandle window, int index, intptr_t value) override;
  WNDPROC AddressOf(WindowProc proc) override;
  intptr_t CallWindowProc(WNDPROC proc, WindowHandle window, uint32_t message, uintptr_t wParam,
                          intptr_t lParam) override;
  void SetLayeredWindowAttributes(WindowHandle window, uint32_t colorKey, uint8_t alpha,
                                  uint32_t flags) override;
  void SetWindowPos(WindowHandle window, intptr_t insertAfter, int x, int y, int cx, int cy,
                    uint32_t flags) override;

  bool RegisterHotKey(WindowHandle window, int id, uint32_t modifiers,
                      uint32_t virtualKey) override;
  bool UnregisterHotKey(WindowHandle window, int id) override;
  bool OpenUrl(std::string_view url) override;

  int16_t GetKeyState(int virtualKey) override;
  std::unique_ptr<Hook> SetWindowsHookEx(int idHook, LowLevelKeyboardProc proc) override;

  // The handle that stands for every dock window of the desktop: X window ids have 29 bits.
  static constexpr WindowHandle kTaskbar = ~WindowHandle{0};

  // Every window of the program has its procedure here; the forms and the tray send
  // through it too.
  WindowProcedures& Procedures() { return procedures_; }
  // The keyboard map the hook and the hot keys read, for the forms' key events too.
  KeySymbols& Symbols() { return symbols_; }

  // The lock holds: its cover is shown over every monitor with the keyboard and the pointer
  // grabbed on it.
  bool LockHolds() const { return onX11_ && life_.Holds(); }
  // What keeps the lock from holding, for the event log.
  std::string WhyLockDoesNotHold() const {
    return onX11_ ? life_.WhyNotHolding() : std::string("no X display");
  }
  // `onHolds` runs each time the grabs settle on the shown cover (the trace's `lock covered`).
  void WhenLockHolds(std::function<void()> onHolds) { life_.WhenHolds(std::move(onHolds)); }
  // `onTaken` runs when another client took the keyboard or the pointer from the lock (true),
  // and once the lock holds both again (false).
  void WhenLockInputTaken(std::function<void(bool)> onTaken) {
    life_.WhenTaken(std::move(onTaken));
  }

 private:
  WindowProcedures procedures_{*this};
  KeySymbols symbols_;
  KeyboardHook hook_{symbols_};
  GlobalHotKeys hotKeys_;
  KeyRouter router_{symbols_, hook_, hotKeys_};
  LockStacking stacking_;
  LockLife life_;
  QtTimers timers_;
  bool onX11_ = false;
  // Another client's window that has the foreground, and since when.
  struct {
    WindowHandle window = 0;
    std::chrono::steady_clock::time_point since;
  } foreign_;
};

}  // namespace varnok::platform
