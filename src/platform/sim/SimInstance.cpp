#include "platform/sim/SimInstance.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/sim/SimForm.h"

namespace varnok::sim {

namespace {

const char* SinkName(platform::UsbEventKind kind) {
  switch (kind) {
    case platform::UsbEventKind::Creation:
      return "UsbAdd";
    case platform::UsbEventKind::Deletion:
      return "UsbLost";
    case platform::UsbEventKind::Modification:
      return "UsbExit";
  }
  return "?";
}

class SimUsbSubscription : public platform::UsbSubscription {
 public:
  SimUsbSubscription(SimInstance& instance, uint64_t id, platform::UsbEventKind kind)
      : instance_(instance), id_(id), kind_(kind) {}
  ~SimUsbSubscription() override { Remove(); }
  void Cancel() override {
    if (Remove()) instance_.Line(std::string("usb cancel ") + SinkName(kind_));
  }

 private:
  bool Remove() {
    return std::erase_if(instance_.world.usbSinks,
                         [this](const SimUsbSink& s) { return s.id == id_; }) > 0;
  }
  SimInstance& instance_;
  uint64_t id_;
  platform::UsbEventKind kind_;
};

}  // namespace

SimInstance::SimInstance(SimWorld& w, std::string prefix, bool previousInstance)
    : world(w), prefix_(std::move(prefix)), previousInstance_(previousInstance) {}

SimInstance::~SimInstance() {
  // The program's windows go before the instance that records them.
  ended = true;
  program.reset();
  std::erase_if(world.hooks, [this](const SimHook& h) { return h.owner == this; });
}

void SimInstance::Line(std::string_view line) const {
  world.transcript.Line(prefix_, line);
}

SimForm* SimInstance::FindForm(std::string_view name) const {
  auto it = forms.find(name);
  return it == forms.end() ? nullptr : it->second;
}

SimForm* SimInstance::OwnForm(platform::WindowHandle window) const {
  auto it = world.windows.find(window);
  return it != world.windows.end() && it->second.owner == this ? it->second.form : nullptr;
}

void SimInstance::MessageBox(const platform::Form* owner, std::string_view text,
                             std::string_view caption, int style) {
  Line("msgbox " + (owner ? owner->Name() : std::string("-")) + " " + std::to_string(style) + " " +
       Quote(caption) + " " + Quote(text));
  SimBox box{this, world.NewHandle()};
  world.boxes.push_back(&box);
  world.windows[box.handle] = SimWindow{std::string(caption), this, nullptr, &box};
  world.Activate(box.handle);
  struct Pop {
    SimWorld& w;
    SimBox* b;
    ~Pop() {
      std::erase(w.boxes, b);
      w.windows.erase(b->handle);
      w.Deactivate(b->handle);
    }
  } pop{world, &box};
  world.runModal(box);
}

void SimInstance::DoEvents() {
  world.DispatchPosted();
}

std::unique_ptr<platform::Timer> SimInstance::CreateTimer(std::string_view name, int intervalMs,
                                                          std::function<void()> onTick) {
  return std::make_unique<SimTimer>(world, *this, std::string(name), intervalMs, std::move(onTick));
}

platform::WindowHandle SimInstance::FindWindow(std::string_view className, const char* title) {
  return className == "Shell_TrayWnd" && title == nullptr ? SimWorld::kTaskbar : 0;
}

void SimInstance::ShowWindow(platform::WindowHandle window, int command) {
  const bool show = command != platform::SW_HIDE;
  if (window == SimWorld::kTaskbar) {
    Line(show ? "taskbar show" : "taskbar hide");
  } else if (SimForm* f = OwnForm(window)) {
    show ? f->Show() : f->Hide();
  }
}

std::string SimInstance::GetWindowText(platform::WindowHandle window) {
  auto it = world.windows.find(window);
  return it == world.windows.end() ? std::string() : it->second.title;
}

void SimInstance::PostMessage(platform::WindowHandle window, uint32_t message, uintptr_t,
                              intptr_t) {
  if (message == platform::WM_CLOSE) Line("close " + Quote(GetWindowText(window)));
  world.posted.emplace_back(window, message);
}

intptr_t SimInstance::GetWindowLong(platform::WindowHandle window, int index) {
  if (index != platform::GWL_EXSTYLE) return 0;
  auto it = exStyles_.find(window);
  return it == exStyles_.end() ? 0 : it->second;
}

intptr_t SimInstance::SetWindowLong(platform::WindowHandle window, int index, intptr_t value) {
  if (index != platform::GWL_EXSTYLE || !OwnForm(window)) return 0;
  const intptr_t old = GetWindowLong(window, index);
  exStyles_[window] = value;
  return old;
}

void SimInstance::SetLayeredWindowAttributes(platform::WindowHandle window, uint32_t, uint8_t alpha,
                                             uint32_t flags) {
  SimForm* f = OwnForm(window);
  if (!f || !(GetWindowLong(window, platform::GWL_EXSTYLE) & platform::WS_EX_LAYERED)) return;
  if (flags & platform::LWA_ALPHA) Line("layered " + f->Name() + " " + std::to_string(alpha));
}

void SimInstance::SetWindowPos(platform::WindowHandle window, intptr_t insertAfter, int, int, int,
                               int, uint32_t flags) {
  SimForm* f = OwnForm(window);
  if (!f) return;
  if (insertAfter == platform::HWND_TOPMOST) Line("topmost " + f->Name());
  if (flags & platform::SWP_SHOWWINDOW) f->MarkShown();
}

int16_t SimInstance::GetKeyState(int virtualKey) {
  auto it = world.keyDown.find(virtualKey);
  return it != world.keyDown.end() && it->second ? static_cast<int16_t>(0x8000) : 0;
}

platform::HookHandle SimInstance::SetWindowsHookEx(int idHook,
                                                   platform::LowLevelKeyboardProc proc) {
  if (idHook != platform::WH_KEYBOARD_LL) return 0;
  const platform::HookHandle h = world.nextHook++;
  world.hooks.push_back(SimHook{h, this, std::move(proc)});
  Line("hook install");
  return h;
}

bool SimInstance::UnhookWindowsHookEx(platform::HookHandle hook) {
  const bool removed =
      std::erase_if(world.hooks, [hook](const SimHook& h) { return h.handle == hook; }) > 0;
  if (removed) Line("hook remove");
  return removed;
}

std::unique_ptr<platform::Form> SimInstance::Load(const platform::FormLayout& layout,
                                                  platform::FormEvents& events) {
  return std::make_unique<SimForm>(*this, layout, events);
}

bool SimInstance::FileExists(std::string_view path) const {
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void SimInstance::EndProgram() {
  Line("exit");
  ended = true;
  // The process's hooks and subscriptions end with it.
  std::erase_if(world.hooks, [this](const SimHook& h) { return h.owner == this; });
  std::erase_if(world.usbSinks, [this](const SimUsbSink& s) { return s.owner == this; });
  std::erase_if(world.zorder, [this](platform::WindowHandle h) {
    auto it = world.windows.find(h);
    return it != world.windows.end() && it->second.owner == this;
  });
  throw ProgramEnded{this};
}

std::unique_ptr<platform::UsbSubscription> SimInstance::ExecNotificationQueryAsync(
    platform::UsbEventKind kind, Sink onObjectReady) {
  if (world.usbUnavailable) throw platform::UsbEventsError("no source of USB events");
  const uint64_t id = world.nextSink++;
  world.usbSinks.push_back(SimUsbSink{id, this, kind, std::move(onObjectReady)});
  Line(std::string("usb subscribe ") + SinkName(kind));
  return std::make_unique<SimUsbSubscription>(*this, id, kind);
}

}  // namespace varnok::sim
