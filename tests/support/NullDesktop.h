// A desktop on which every operation does nothing and reports nothing, for tests and
// benchmarks that exercise one piece of logic against the few operations it calls.
#pragma once

#include "platform/Browser.h"
#include "platform/DesktopWindows.h"
#include "platform/EventLoop.h"
#include "platform/Keyboard.h"
#include "platform/MessageBoxes.h"
#include "platform/OwnWindows.h"
#include "platform/Screen.h"
#include "platform/Timers.h"

namespace varnok::fakes {

// Implements eight platform interfaces in one object, so one instance can be passed wherever any
// of them is needed, as SkinRig passes it to ErrorLog. Queries return zero, false, empty or null;
// the exception is twips per pixel.
class NullDesktop : public platform::MessageBoxes,
                    public platform::EventLoop,
                    public platform::Screen,
                    public platform::Timers,
                    public platform::DesktopWindows,
                    public platform::OwnWindows,
                    public platform::Keyboard,
                    public platform::Browser {
 public:
  using WindowHandle = platform::WindowHandle;
  // Shows nothing and returns at once, so an error report in a test never waits for a user.
  void MessageBox(const platform::Form*, std::string_view, std::string_view, int) override {}
  void DoEvents() override {}
  void Sleep(int) override {}
  // Time never advances, so code that waits for a tick difference sees none.
  int64_t GetTickCount() override { return 0; }
  int ScreenWidth() const override { return 0; }
  int ScreenHeight() const override { return 0; }
  // 15 twips a pixel, the same value the fake skin host uses.
  int TwipsPerPixelX() const override { return 15; }
  int TwipsPerPixelY() const override { return 15; }
  // No work area is reported, so callers take their fallback path.
  std::optional<platform::RECT> GetWorkArea() override { return std::nullopt; }
  // No timer is created, so the callback is never run.
  std::unique_ptr<platform::Timer> CreateTimer(std::string_view, int,
                                               std::function<void()>) override {
    return nullptr;
  }
  WindowHandle FindWindow(std::string_view, const char*) override { return 0; }
  void ShowWindow(WindowHandle, int) override {}
  WindowHandle GetForegroundWindow() override { return 0; }
  std::string GetWindowText(WindowHandle) override { return {}; }
  void PostMessage(WindowHandle, uint32_t, uintptr_t, intptr_t) override {}
  intptr_t GetWindowLong(WindowHandle, int) override { return 0; }
  intptr_t SetWindowLong(WindowHandle, int, intptr_t) override { return 0; }
  // Gives 0 as a window procedure, and CallWindowProc returns 0 for any call.
  platform::WNDPROC AddressOf(platform::WindowProc) override { return 0; }
  intptr_t CallWindowProc(platform::WNDPROC, WindowHandle, uint32_t, uintptr_t, intptr_t) override {
    return 0;
  }
  void SetLayeredWindowAttributes(WindowHandle, uint32_t, uint8_t, uint32_t) override {}
  void SetWindowPos(WindowHandle, intptr_t, int, int, int, int, uint32_t) override {}
  // Registering and unregistering hot keys both report failure.
  bool RegisterHotKey(WindowHandle, int, uint32_t, uint32_t) override { return false; }
  bool UnregisterHotKey(WindowHandle, int) override { return false; }
  bool OpenUrl(std::string_view) override { return false; }
  int16_t GetKeyState(int) override { return 0; }
  // No hook is installed; callers receive null.
  std::unique_ptr<platform::Hook> SetWindowsHookEx(int, platform::LowLevelKeyboardProc) override {
    return nullptr;
  }
};

}  // namespace varnok::fakes
