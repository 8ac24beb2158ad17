// The simulated desktop shared by every program instance: the clock, the timers, the
// windows and who has the foreground, the keyboard, the USB bus, the stack of open
// message boxes and the transcript.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "platform/UsbEvents.h"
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

struct SimHook {
  platform::HookHandle handle;
  SimInstance* owner;
  platform::LowLevelKeyboardProc proc;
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
  std::string exeDir = ".";
  platform::WindowHandle NewHandle() { return nextHandle_++; }

  // Open message boxes, innermost last.
  std::vector<SimBox*> boxes;
  // Runs script commands until the box closes (or the script ends).
  std::function<void(SimBox&)> runModal;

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

  // Messages posted to windows, delivered once the running handler has returned.
  std::deque<std::pair<platform::WindowHandle, uint32_t>> posted;
  void DispatchPosted();

  // The keyboard: hooks (the newest sees an event first) and the keys held down.
  std::vector<SimHook> hooks;
  std::map<int, bool> keyDown;
  platform::HookHandle nextHook = 1;

  // The USB bus: subscriptions in the order they were made.
  std::vector<SimUsbSink> usbSinks;
  uint64_t nextSink = 1;
  bool usbUnavailable = false;
  void UsbEvent(platform::UsbEventKind kind, const std::string& deviceId);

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
