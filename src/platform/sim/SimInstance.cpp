/*
 * Runs one simulated program's process-level services over the shared SimWorld: transcript lines
 * with this instance's prefix, loading forms, environment and file queries, USB subscriptions,
 * tray icons and teardown. Each record the world keeps for a program (hooks, hot keys, tray icons,
 * USB sinks, answers) carries an owner pointer, so ReleaseAll drops only this instance's records.
 * Kill and the destructor both set `ended` and release; EndProgram writes a line, kills, then
 * throws. A USB subscription object finds its sink by id, so a sink that ReleaseAll already erased
 * makes its later removal a no-op.
 */
#include "platform/sim/SimInstance.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/sim/SimForm.h"

namespace varnok::sim {

namespace {

// Gives the transcript name of a subscription kind; "?" is reached only for a value outside the
// three cases.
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

// The handle ExecNotificationQueryAsync returns. It finds its sink by the id it was given, not by
// position, because other sinks may be added or erased in the meantime.
class SimUsbSubscription : public platform::UsbSubscription {
 public:
  SimUsbSubscription(SimInstance& instance, uint64_t id, platform::UsbEventKind kind)
      : instance_(instance), id_(id), kind_(kind) {}
  // Destruction removes the sink without a transcript line; only Cancel writes one.
  ~SimUsbSubscription() override { Remove(); }
  void Cancel() override {
    // Writes the line only if the sink was still present, so a second Cancel, or a Cancel after
    // ReleaseAll cleared this instance's sinks, is silent.
    if (Remove()) instance_.Line(std::string("usb cancel ") + SinkName(kind_));
  }

 private:
  // True when a sink with this id was erased; ids come from the world's counter, so at most one
  // sink matches.
  bool Remove() {
    return std::erase_if(instance_.world.usbSinks,
                         [this](const SimUsbSink& s) { return s.id == id_; }) > 0;
  }
  SimInstance& instance_;
  uint64_t id_;
  platform::UsbEventKind kind_;
};

}  // namespace

// The registry works on the world's shared store but reports through this instance's Line, so its
// lines carry this instance's prefix.
SimInstance::SimInstance(SimWorld& w, std::string prefix, bool previousInstance)
    : world(w),
      registry(w.registry, [this](std::string_view line) { Line(line); }),
      prefix_(std::move(prefix)),
      previousInstance_(previousInstance) {}

SimInstance::~SimInstance() {
  // The program's windows go before the instance that records them.
  ended = true;
  program.reset();
  // After the program is gone, whatever records in the world still name this instance as owner are
  // dropped.
  ReleaseAll();
}

void SimInstance::Line(std::string_view line) const {
  world.transcript.Line(prefix_, line);
}

SimForm* SimInstance::FindForm(std::string_view name) const {
  auto it = forms.find(name);
  return it == forms.end() ? nullptr : it->second;
}

// Gives nullptr for an unknown handle and for a window the world records under another instance.
SimForm* SimInstance::OwnForm(platform::WindowHandle window) const {
  auto it = world.windows.find(window);
  return it != world.windows.end() && it->second.owner == this ? it->second.form : nullptr;
}

std::unique_ptr<platform::Form> SimInstance::Load(const platform::FormLayout& layout,
                                                  platform::FormEvents& events) {
  return std::make_unique<SimForm>(*this, layout, events);
}

// Clears what is tied to the window itself, whoever owns it: its procedure, hot keys and tray
// icons on it, and a popup open on it.
void SimInstance::WindowGone(platform::WindowHandle window) {
  procedures.RemoveWindow(window);
  std::erase_if(world.hotKeys, [window](const SimHotKey& k) { return k.window == window; });
  std::erase_if(world.trayIcons, [window](const SimTrayIcon& i) { return i.window == window; });
  if (world.popup && world.popup->form == window) world.popup.reset();
}

bool SimInstance::AppendToFile(std::string_view path, std::string_view bytes) {
  // Append mode writes the bytes at the end of the file and creates the file if it is missing.
  std::ofstream out(std::string(path), std::ios::binary | std::ios::app);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // False when the file could not be opened or the flush failed.
  return static_cast<bool>(out.flush());
}

std::string SimInstance::Environment(std::string_view name) const {
  // The name is lowercased for ASCII, so "USERNAME" and "UserName" both give "user"; any other
  // name gives an empty string.
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "username") return "user";
  if (lower == "computername") return "computer";
  if (lower == "wayland_display" && world.wayland) return "wayland-0";
  return {};
}

bool SimInstance::FileExists(std::string_view path) const {
  struct stat st {};
  // Only a regular file counts: a directory or a path stat cannot read gives false.
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void SimInstance::ReleaseAll() {
  std::erase_if(world.hooks, [this](const SimHook& h) { return h.owner == this; });
  std::erase_if(world.hotKeys, [this](const SimHotKey& k) { return k.owner == this; });
  std::erase_if(world.trayIcons, [this](const SimTrayIcon& i) { return i.owner == this; });
  std::erase_if(world.usbSinks, [this](const SimUsbSink& s) { return s.owner == this; });
  std::erase_if(world.answers, [this](const SimAnswer& a) { return a.owner == this; });
  // The popup goes only if its form is one of this instance's own windows.
  if (world.popup && OwnForm(world.popup->form)) world.popup.reset();
  session.Ended();
}

void SimInstance::EndProgram() {
  // The line is written before Kill, and the throw carries this instance, so the function never
  // returns.
  Line("exit");
  Kill();
  throw ProgramEnded{this};
}

void SimInstance::Kill() {
  ended = true;
  ReleaseAll();
  // Only this instance's handles leave the z-order; a handle with no record in world.windows
  // stays.
  std::erase_if(world.zorder, [this](platform::WindowHandle h) {
    auto it = world.windows.find(h);
    return it != world.windows.end() && it->second.owner == this;
  });
}

std::unique_ptr<platform::UsbSubscription> SimInstance::ExecNotificationQueryAsync(
    platform::UsbEventKind kind, Sink onObjectReady) {
  // Throws before an id is taken, so the world's counter is unchanged.
  if (world.usbUnavailable) throw platform::UsbEventsError("no source of USB events");
  const uint64_t id = world.nextSink++;
  world.usbSinks.push_back(SimUsbSink{id, this, kind, std::move(onObjectReady)});
  Line(std::string("usb subscribe ") + SinkName(kind));
  return std::make_unique<SimUsbSubscription>(*this, id, kind);
}

bool SimInstance::Shell_NotifyIcon(uint32_t message, const platform::NOTIFYICONDATA& data) {
  // A tray icon is identified by the pair of window and id.
  auto icon = std::find_if(
      world.trayIcons.begin(), world.trayIcons.end(),
      [&data](const SimTrayIcon& i) { return i.window == data.hWnd && i.id == data.uID; });
  const bool there = icon != world.trayIcons.end();
  // The record's tip field holds 63 bytes and a zero.
  const std::string tip =
      data.uFlags & platform::NIF_TIP ? data.szTip.substr(0, 63) : std::string();
  const uint32_t callback = data.uFlags & platform::NIF_MESSAGE ? data.uCallbackMessage : 0;
  bool ok = false;
  std::string line;
  if (message == platform::NIM_ADD) {
    // Adding a pair that is already present fails, and the line still gets " fail".
    ok = !there;
    if (ok) world.trayIcons.push_back(SimTrayIcon{this, data.hWnd, data.uID, callback, tip});
    line = "tray add " + Quote(tip);
  } else if (message == platform::NIM_MODIFY) {
    ok = there;
    // Only the fields whose flags are set change; the line shows the tip, or "" when NIF_TIP is
    // absent.
    if (ok && data.uFlags & platform::NIF_TIP) icon->tip = tip;
    if (ok && data.uFlags & platform::NIF_MESSAGE) icon->callbackMessage = callback;
    line = "tray modify " + Quote(tip);
  } else if (message == platform::NIM_DELETE) {
    ok = there;
    if (ok) world.trayIcons.erase(icon);
    line = "tray delete";
  } else {
    // An unknown message gives false and writes no line.
    return false;
  }
  Line(line + (ok ? "" : " fail"));
  return ok;
}

}  // namespace varnok::sim
