// One simulated program instance: its own process, forms and view of the desktop over
// the shared world, and the real program logic running on them.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "app/Program.h"
#include "platform/EventLog.h"
#include "platform/Platform.h"
#include "platform/Tray.h"
#include "platform/UsbEvents.h"
#include "platform/WindowProcedures.h"
#include "platform/sim/SimKeptState.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/SimSecurityKeys.h"
#include "platform/sim/SimSession.h"
#include "platform/sim/SimTheme.h"
#include "platform/sim/SimWorld.h"

namespace varnok::sim {

class SimForm;

class SimInstance : public platform::MessageBoxes,
                    public platform::EventLoop,
                    public platform::Screen,
                    public platform::Timers,
                    public platform::DesktopWindows,
                    public platform::OwnWindows,
                    public platform::Keyboard,
                    public platform::Browser,
                    public platform::Forms,
                    public platform::Process,
                    public platform::UsbEvents,
                    public platform::EventLog,
                    public platform::Tray {
 public:
  // `prefix` starts every transcript line of this instance ("" for the first).
  SimInstance(SimWorld& world, std::string prefix, bool previousInstance);
  ~SimInstance() override;

  void Line(std::string_view line) const;
  SimWorld& world;
  bool ended = false;
  // The procedures of this program's windows; messages to them go through Send.
  platform::WindowProcedures procedures{*this};
  SimRegistry registry;
  SimTheme theme{world};
  SimSession session{*this};
  SimKeptState kept{world};
  SimSecurityKeys keys{*this};
  std::unique_ptr<app::Program> program;

  // Every service of the simulated desktop, as the program is given them.
  platform::Platform Services() {
    return {*this, *this, *this, *this, *this,    *this, *this,   *this, *this,
            *this, *this, *this, *this, registry, theme, session, kept,  keys};
  }

  // Loaded forms by name.
  std::map<std::string, SimForm*, std::less<>> forms;
  SimForm* FindForm(std::string_view name) const;

  // The desktop's concerns
  void MessageBox(const platform::Form* owner, std::string_view text, std::string_view caption,
                  int style) override;
  void DoEvents() override;
  void Sleep(int ms) override;
  int64_t GetTickCount() override { return world.now; }
  int ScreenWidth() const override { return world.screenWidthPx * world.twipsPerPixel; }
  int ScreenHeight() const override { return world.screenHeightPx * world.twipsPerPixel; }
  int TwipsPerPixelX() const override { return world.twipsPerPixel; }
  int TwipsPerPixelY() const override { return world.twipsPerPixel; }
  std::optional<platform::RECT> GetWorkArea() override { return world.WorkArea(); }
  std::unique_ptr<platform::Timer> CreateTimer(std::string_view name, int intervalMs,
                                               std::function<void()> onTick) override;
  platform::WindowHandle FindWindow(std::string_view className, const char* title) override;
  void ShowWindow(platform::WindowHandle window, int command) override;
  platform::WindowHandle GetForegroundWindow() override { return world.Foreground(); }
  std::string GetWindowText(platform::WindowHandle window) override;
  void PostMessage(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                   intptr_t lParam) override;
  intptr_t GetWindowLong(platform::WindowHandle window, int index) override;
  intptr_t SetWindowLong(platform::WindowHandle window, int index, intptr_t value) override;
  platform::WNDPROC AddressOf(platform::WindowProc proc) override;
  intptr_t CallWindowProc(platform::WNDPROC proc, platform::WindowHandle window, uint32_t message,
                          uintptr_t wParam, intptr_t lParam) override;
  void SetLayeredWindowAttributes(platform::WindowHandle window, uint32_t colorKey, uint8_t alpha,
                                  uint32_t flags) override;
  void SetWindowPos(platform::WindowHandle window, intptr_t insertAfter, int x, int y, int cx,
                    int cy, uint32_t flags) override;
  bool RegisterHotKey(platform::WindowHandle window, int id, uint32_t modifiers,
                      uint32_t virtualKey) override;
  bool UnregisterHotKey(platform::WindowHandle window, int id) override;
  bool OpenUrl(std::string_view url) override;
  int16_t GetKeyState(int virtualKey) override;
  std::unique_ptr<platform::Hook> SetWindowsHookEx(int idHook,
                                                   platform::LowLevelKeyboardProc proc) override;

  // Forms
  std::unique_ptr<platform::Form> Load(const platform::FormLayout& layout,
                                       platform::FormEvents& events) override;
  void HideFromTaskList() override { Line("tasklist hide"); }

  // Process
  std::string ExeDirectory() const override { return world.exeDir; }
  std::string ExeName() const override { return "varnok"; }
  bool PrevInstance() override { return previousInstance_; }
  bool FileExists(std::string_view path) const override;
  bool AppendToFile(std::string_view path, std::string_view bytes) override;
  // The simulated environment: "username" is "user" and "computername" "computer", so
  // transcripts and files are the same on every machine; nothing else is set.
  std::string Environment(std::string_view name) const override;
  [[noreturn]] void EndProgram() override;
  // The process dies at once (killed, crashed): no handler of the program runs any more;
  // what the system holds for it goes.
  void Kill();

  // UsbEvents
  std::unique_ptr<platform::UsbSubscription> ExecNotificationQueryAsync(
      platform::UsbEventKind kind, Sink onObjectReady) override;

  // EventLog
  void LogEvent(std::string_view text) override { Line("eventlog " + Quote(text)); }

  // Tray
  bool Shell_NotifyIcon(uint32_t message, const platform::NOTIFYICONDATA& data) override;

  // What goes with the program's window: its procedure, hot keys and icons.
  void WindowGone(platform::WindowHandle window);

 private:
  SimForm* OwnForm(platform::WindowHandle window) const;
  // The process's hooks, hot keys, icons and subscriptions end with it.
  void ReleaseAll();

  std::string prefix_;
  bool previousInstance_;
  std::map<platform::WindowHandle, intptr_t> exStyles_;
};

}  // namespace varnok::sim
