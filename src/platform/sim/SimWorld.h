// The simulated desktop shared by every program instance: the clock, the timers, the
// windows and who has the foreground, the keyboard and the global hot keys, the taskbar
// with its notification area, the open pop-up menu, the USB bus, the registry, the stack
// of open message boxes and the transcript.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/DrawnFrame.h"
#include "platform/Forms.h"
#include "platform/Keyboard.h"
#include "platform/Messages.h"
#include "platform/Screen.h"
#include "platform/Timers.h"
#include "platform/UsbEvents.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/SimSecurityKeys.h"
#include "platform/sim/Transcript.h"

namespace varnok::sim {

class SimInstance;
class SimForm;

// Thrown by the simulated process when the program ends: it unwinds every handler of
// that program, as the end of a process does.
struct ProgramEnded {
  SimInstance* instance;
};

struct SimBox {
  SimInstance* instance;
  platform::WindowHandle handle = 0;
  bool closed = false;
};

// A window of the desktop: a program's form, its message box, or another program's.
struct SimWindow {
  std::string title;
  SimInstance* owner = nullptr;  // null for another program's window
  SimForm* form = nullptr;
  SimBox* box = nullptr;
};

class SimTimer;

// An answer of a security key, delivered when the clock reaches `due`.
struct SimAnswer {
  uint64_t id;
  SimInstance* owner;
  int64_t due;
  std::function<void()> deliver;
};

struct SimHook {
  uint64_t id;
  SimInstance* owner;
  platform::LowLevelKeyboardProc proc;
};

// A global hot key of a program's window.
struct SimHotKey {
  SimInstance* owner;
  platform::WindowHandle window;
  int id;
  uint32_t modifiers;
  uint32_t virtualKey;
};

// An icon in the notification area, named by its window and id.
struct SimTrayIcon {
  SimInstance* owner;
  platform::WindowHandle window;
  uint32_t id;
  uint32_t callbackMessage;  // 0: the icon reports nothing
  std::string tip;
};

// The pop-up menu that is open: a menu of a form's layout, or one the program built with
// its items.
struct SimPopup {
  platform::WindowHandle form;
  std::string menu;
  std::optional<std::vector<platform::PopupItem>> items;
};

struct SimUsbSink {
  uint64_t id;
  SimInstance* owner;
  platform::UsbEventKind kind;
  platform::UsbEvents::Sink sink;
};

class SimWorld {
 public:
  explicit SimWorld(std::ostream& out) : transcript(out) {}

  Transcript transcript;
  int64_t now = 0;  // ms of simulated time
  int screenWidthPx = 1024, screenHeightPx = 768, twipsPerPixel = 15;
  // The work area the script set (`workarea`), or by default the screen less a 30-pixel
  // panel at the bottom.
  std::optional<std::optional<platform::RECT>> workArea;
  std::optional<platform::RECT> WorkArea() const;
  // The desktop theme's colour-scheme name; none: no theme is active.
  std::optional<std::string> themeName;
  std::string exeDir = ".";
  platform::WindowHandle NewHandle() { return nextHandle_++; }

  // Open message boxes, innermost last.
  std::vector<SimBox*> boxes;
  // Runs script commands until the box closes (or the script ends).
  std::function<void(SimBox&)> runModal;
  // Runs the next script command while `waiting` sleeps (or ends the run with the script).
  std::function<void(SimInstance& waiting)> runOne;

  std::vector<SimTimer*> timers;
  // Moves the clock forward, firing every timer that falls due on the way, in order.
  void Advance(int64_t ms);

  // Windows and the foreground: the last of `zorder` has it.
  std::map<platform::WindowHandle, SimWindow> windows;
  std::vector<platform::WindowHandle> zorder;
  void Activate(platform::WindowHandle h);
  void Deactivate(platform::WindowHandle h);
  platform::WindowHandle Foreground() const { return zorder.empty() ? 0 : zorder.back(); }
  static constexpr platform::WindowHandle kTaskbar = 0x7A5B;
  static constexpr int kPanelHeight = 30;  // the taskbar's pixels at the bottom of the screen
  // The program hid the taskbar, and the notification area with it.
  bool taskbarHidden = false;
  // The icon of the program's windows.
  static constexpr platform::IconHandle kProgramIcon = 0x7100;

  // Global hot keys, and the combinations (modifiers, key) other programs hold.
  std::vector<SimHotKey> hotKeys;
  std::set<std::pair<uint32_t, uint32_t>> takenKeys;
  const SimHotKey* FindHotKey(uint32_t modifiers, uint32_t virtualKey) const;

  // Icons in the notification area, in the order they were added.
  std::vector<SimTrayIcon> trayIcons;
  std::optional<SimPopup> popup;

  RegistryStore registry;

  // Messages posted to windows, delivered once the running handler has returned.
  std::deque<std::pair<platform::WindowHandle, uint32_t>> posted;
  void DispatchPosted();

  // The keyboard: hooks (the newest sees an event first) and the keys held down.
  std::vector<SimHook> hooks;
  std::map<int, bool> keyDown;
  uint64_t nextHook = 1;

  // The USB bus: subscriptions in the order they were made.
  std::vector<SimUsbSink> usbSinks;
  uint64_t nextSink = 1;
  bool usbUnavailable = false;

  // A login manager serves the session (`login-manager on`); it lets a sleep wait for a
  // program at most this long, as logind's InhibitDelayMaxUSec does by default.
  bool loginManager = false;
  static constexpr int kInhibitDelayMaxMs = 5000;
  // The desktop is a Wayland session (`display wayland`): programs started from then on
  // find WAYLAND_DISPLAY in their environment.
  bool wayland = false;

  // Values the program keeps across its starts, and whether it may write them
  // (`kept readonly`).
  std::map<std::string, std::string, std::less<>> kept;
  bool keptReadOnly = false;
  void UsbEvent(platform::UsbEventKind kind, const std::string& deviceId);

  // Security keys under device IDs (`fido`), and their answers on the way.
  std::map<std::string, SimKey> keys;
  std::vector<SimAnswer> answers;
  uint64_t nextAnswer = 1;
  int nextCredential = 1;
  // Delivers every answer due by now, in the order they fall due.
  void DeliverAnswers();

 private:
  platform::WindowHandle nextHandle_ = 0x100;
};

class SimTimer : public platform::Timer {
 public:
  SimTimer(SimWorld& world, SimInstance& instance, std::string name, int intervalMs,
           std::function<void()> onTick);
  ~SimTimer() override;
  void SetEnabled(bool enabled) override;
  bool Enabled() const override { return enabled_; }

  int64_t due = 0;
  void Fire();
  SimInstance& instance;

 private:
  SimWorld& world_;
  std::string name_;
  int intervalMs_;
  std::function<void()> onTick_;
  bool enabled_ = false;
};

}  // namespace varnok::sim
