// The desktop as one simulated program instance calls it: message boxes, timers, windows
// and their procedures, global hot keys and the keyboard hook.
#include <algorithm>

#include "platform/Messages.h"
#include "platform/sim/SimForm.h"
#include "platform/sim/SimInstance.h"

namespace varnok::sim {

// Writes the box's line, records the box as a window and activates it, then runs the modal loop.
// The box lives on this stack frame, so Pop's destructor removes it from the boxes, the windows
// and the activation whether runModal returns or throws.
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

void SimInstance::Sleep(int ms) {
  // While the program waits, time passes and the user acts: one command of the script.
  world.Advance(ms < 0 ? 0 : ms);
  // runOne may be unset, and then the wait only advances time.
  if (world.runOne) world.runOne(*this);
}

std::unique_ptr<platform::Timer> SimInstance::CreateTimer(std::string_view name, int intervalMs,
                                                          std::function<void()> onTick) {
  return std::make_unique<SimTimer>(world, *this, std::string(name), intervalMs, std::move(onTick));
}

platform::WindowHandle SimInstance::FindWindow(std::string_view className, const char* title) {
  // Without a title, only the taskbar's class name finds anything.
  if (title == nullptr) return className == "Shell_TrayWnd" ? SimWorld::kTaskbar : 0;
  // The simulated desktop knows no window class but the taskbar's.
  if (!className.empty()) return 0;
  // Windows of an ended instance are never found, even while they are still recorded.
  auto named = [this, title](platform::WindowHandle h) {
    auto it = world.windows.find(h);
    return it != world.windows.end() && it->second.title == title &&
           !(it->second.owner && it->second.owner->ended);
  };
  // The topmost window with the title first; hidden windows count too.
  for (auto it = world.zorder.rbegin(); it != world.zorder.rend(); ++it)
    if (named(*it)) return *it;
  // Windows that are recorded but not in the z-order are found here, after all windows in the
  // z-order.
  for (const auto& [h, w] : world.windows)
    if (named(h)) return h;
  return 0;
}

void SimInstance::ShowWindow(platform::WindowHandle window, int command) {
  // Every command except SW_HIDE shows the window.
  const bool show = command != platform::SW_HIDE;
  if (window == SimWorld::kTaskbar) {
    world.taskbarHidden = !show;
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
  // The message is only queued. It reaches its window when DispatchPosted runs, for example
  // through DoEvents.
  if (message == platform::WM_CLOSE) Line("close " + Quote(GetWindowText(window)));
  world.posted.emplace_back(window, message);
}

intptr_t SimInstance::GetWindowLong(platform::WindowHandle window, int index) {
  // Window procedures go through the procedures table. Extended styles are kept per window, and
  // every other index reads 0.
  if (index == platform::GWL_WNDPROC) return procedures.Get(window);
  if (index != platform::GWL_EXSTYLE) return 0;
  auto it = exStyles_.find(window);
  return it == exStyles_.end() ? 0 : it->second;
}

intptr_t SimInstance::SetWindowLong(platform::WindowHandle window, int index, intptr_t value) {
  if (index == platform::GWL_WNDPROC) return procedures.Set(window, value);
  // An extended style is stored only for this instance's own forms. The call returns the previous
  // style, which is 0 when none was set.
  if (index != platform::GWL_EXSTYLE || !OwnForm(window)) return 0;
  const intptr_t old = GetWindowLong(window, index);
  exStyles_[window] = value;
  return old;
}

platform::WNDPROC SimInstance::AddressOf(platform::WindowProc proc) {
  return procedures.AddressOf(std::move(proc));
}

intptr_t SimInstance::CallWindowProc(platform::WNDPROC proc, platform::WindowHandle window,
                                     uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return procedures.Call(proc, window, message, wParam, lParam);
}

void SimInstance::SetLayeredWindowAttributes(platform::WindowHandle window, uint32_t, uint8_t alpha,
                                             uint32_t flags) {
  SimForm* f = OwnForm(window);
  // Nothing is written unless WS_EX_LAYERED was already set through SetWindowLong, so the style
  // must come before the attributes.
  if (!f || !(GetWindowLong(window, platform::GWL_EXSTYLE) & platform::WS_EX_LAYERED)) return;
  if (flags & platform::LWA_ALPHA) Line("layered " + f->Name() + " " + std::to_string(alpha));
}

void SimInstance::SetWindowPos(platform::WindowHandle window, intptr_t insertAfter, int, int, int,
                               int, uint32_t flags) {
  SimForm* f = OwnForm(window);
  if (!f) return;
  // Only the topmost placement is written; position and size are ignored.
  if (insertAfter == platform::HWND_TOPMOST) Line("topmost " + f->Name());
  // SWP_SHOWWINDOW makes the form visible and active without a "show" line and without restoring
  // it.
  if (flags & platform::SWP_SHOWWINDOW) f->MarkShown();
}

bool SimInstance::RegisterHotKey(platform::WindowHandle window, int id, uint32_t modifiers,
                                 uint32_t virtualKey) {
  // Registration fails when this window already uses the id, or when anyone, this program
  // included, already holds the combination or it is marked as taken. A line is written either
  // way.
  const bool idInUse =
      std::any_of(world.hotKeys.begin(), world.hotKeys.end(),
                  [&](const SimHotKey& k) { return k.window == window && k.id == id; });
  // A combination is held by whoever registered it first, this program included.
  const bool held = world.FindHotKey(modifiers, virtualKey) != nullptr ||
                    world.takenKeys.contains({modifiers, virtualKey});
  const bool ok = !idInUse && !held;
  if (ok) world.hotKeys.push_back(SimHotKey{this, window, id, modifiers, virtualKey});
  Line("hotkey register " + std::to_string(id) + " " + std::to_string(modifiers) + " " +
       std::to_string(virtualKey) + (ok ? " ok" : " taken"));
  return ok;
}

bool SimInstance::UnregisterHotKey(platform::WindowHandle window, int id) {
  Line("hotkey unregister " + std::to_string(id));
  // Returns true only when a registration was removed; the line is written in every case.
  return std::erase_if(world.hotKeys,
                       [&](const SimHotKey& k) { return k.window == window && k.id == id; }) > 0;
}

bool SimInstance::OpenUrl(std::string_view url) {
  Line("open " + Quote(url));
  return true;
}

int16_t SimInstance::GetKeyState(int virtualKey) {
  auto it = world.keyDown.find(virtualKey);
  // Only the high bit is reported, for a key that is down; the toggle bit is never set.
  return it != world.keyDown.end() && it->second ? static_cast<int16_t>(0x8000) : 0;
}

namespace {

// A hook of the simulated keyboard: removed, with its line, when the program lets it go.
class SimHookHandle : public platform::Hook {
 public:
  SimHookHandle(SimInstance& instance, uint64_t id) : instance_(instance), id_(id) {}
  // Each handle erases only the hook with its own id, and writes its line only when that hook was
  // still there.
  ~SimHookHandle() override {
    const bool removed =
        std::erase_if(instance_.world.hooks, [this](const SimHook& h) { return h.id == id_; }) > 0;
    // An ended process loses its hooks without a word.
    if (removed && !instance_.ended) instance_.Line("hook remove");
  }

 private:
  SimInstance& instance_;
  uint64_t id_;
};

}  // namespace

std::unique_ptr<platform::Hook> SimInstance::SetWindowsHookEx(int idHook,
                                                              platform::LowLevelKeyboardProc proc) {
  // Only the low-level keyboard hook is simulated; any other kind gets nullptr.
  if (idHook != platform::WH_KEYBOARD_LL) return nullptr;
  // Ids come from a world-wide counter, so hooks of different instances never share an id.
  const uint64_t id = world.nextHook++;
  world.hooks.push_back(SimHook{id, this, std::move(proc)});
  Line("hook install");
  return std::make_unique<SimHookHandle>(*this, id);
}

}  // namespace varnok::sim
