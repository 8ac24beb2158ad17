#include "platform/sim/Simulator.h"

#include <cstdlib>

#include <algorithm>

#include "app/frmMain.h"
#include "platform/sim/Keys.h"
#include "platform/sim/SimForm.h"

namespace varnok::sim {

namespace {

// The script ran out while the program was waiting inside a handler.
struct ScriptEnd {};

int ToInt(const Word& w) {
  char* end = nullptr;
  const long v = std::strtol(w.text.c_str(), &end, 10);
  if (w.quoted || w.text.empty() || *end != '\0') throw ScriptError("not a number: " + w.text);
  return static_cast<int>(v);
}

void Expect(const std::vector<Word>& words, size_t count, const char* usage) {
  if (words.size() != count) throw ScriptError(std::string("usage: ") + usage);
}

}  // namespace

Simulator::Simulator(std::ostream& out, std::vector<std::string> lines)
    : world_(out), lines_(std::move(lines)) {
  if (const char* dir = std::getenv("VARNOK_SIM_EXEDIR"); dir && *dir) world_.exeDir = dir;
  world_.runModal = [this](SimBox& box) { RunUntil(&box); };
}

Simulator::~Simulator() {
  second_.reset();
  first_.reset();
}

int Simulator::Run(std::ostream& err) {
  try {
    RunUntil(nullptr);
  } catch (const ScriptEnd&) {
  } catch (const ScriptError& e) {
    err << "varnok-sim: line " << next_ << ": " << e.what() << '\n';
    return 2;
  }
  return 0;
}

void Simulator::RunUntil(SimBox* box) {
  while (!box || !box->closed) {
    if (next_ >= lines_.size()) throw ScriptEnd{};
    const std::vector<Word> words = SplitLine(lines_[next_++]);
    if (words.empty()) continue;
    try {
      Execute(words);
      world_.DispatchPosted();
    } catch (const ProgramEnded& e) {
      // Handlers of the ended program below this point unwind with it.
      if (box && box->instance == e.instance) throw;
    }
  }
}

SimInstance& Simulator::Running() {
  if (!first_ || first_->ended) throw ScriptError("the program is not running");
  return *first_;
}

SimForm& Simulator::FindForm(const std::string& name) {
  for (SimInstance* inst : {first_.get(), second_.get()})
    if (inst && !inst->ended)
      if (SimForm* f = inst->FindForm(name)) return *f;
  throw ScriptError("no loaded form " + name);
}

SimControl& Simulator::FindControl(const std::string& path, std::string* controlId,
                                   SimForm** form) {
  const auto p = ParseControlPath(path);
  if (!p) throw ScriptError("expected FORM.CONTROL: " + path);
  SimForm& f = FindForm(p->form);
  SimControl* c = f.Find(p->control);
  if (!c) throw ScriptError("no control " + path);
  if (controlId) *controlId = p->control;
  if (form) *form = &f;
  return *c;
}

void Simulator::Start(bool second) {
  auto& slot = second ? second_ : first_;
  if (!second && first_ && !first_->ended) throw ScriptError("the program runs already");
  const bool previous = first_ && !first_->ended;
  slot.reset();
  slot = std::make_unique<SimInstance>(world_, second ? "[2] " : "", second && previous);
  SimInstance& inst = *slot;
  inst.program = std::make_unique<app::Program>(platform::Platform{inst, inst, inst, inst, inst},
                                                config::Secrets::FromEnvironment());
  inst.program->Start();
}

void Simulator::Execute(const std::vector<Word>& w) {
  const std::string& cmd = w[0].text;
  if (cmd == "start") {
    Expect(w, 1, "start");
    Start(false);
  } else if (cmd == "start-second") {
    Expect(w, 1, "start-second");
    Start(true);
  } else if (cmd == "tick") {
    Expect(w, 2, "tick MS");
    world_.Advance(ToInt(w[1]));
  } else if (cmd == "screen") {
    if (w.size() != 3 && w.size() != 4) throw ScriptError("usage: screen WIDTH HEIGHT [TWIPS]");
    world_.screenWidthPx = ToInt(w[1]);
    world_.screenHeightPx = ToInt(w[2]);
    if (w.size() == 4) world_.twipsPerPixel = ToInt(w[3]);
  } else if (cmd == "ok") {
    Expect(w, 1, "ok");
    if (world_.boxes.empty()) throw ScriptError("no message box is open");
    world_.boxes.back()->closed = true;
  } else if (cmd == "state") {
    Expect(w, 1, "state");
    if (!first_ || !first_->program) throw ScriptError("the program was never started");
    app::Program& p = *first_->program;
    const app::ProcessState& s = p.State();
    auto b = [](bool v) { return v ? "1" : "0"; };
    std::string line = std::string("state IsLocked=") + b(s.IsLocked) +
                       " IsExitApp=" + b(s.IsExitApp) + " IsAddUsb=" + b(s.IsAddUsb) +
                       " IsAddUsbOpen=" + b(s.IsAddUsbOpen);
    if (p.Started())
      line += " isRunOnce=" + std::to_string(p.Main().isRunOnce) +
              " isCheckUsb=" + b(p.Main().isCheckUsb) + " IsExitLock=" + b(p.Main().ExitLock());
    world_.transcript.Line("", line);
  } else if (cmd == "value") {
    Expect(w, 2, "value FORM.CONTROL");
    SimControl& c = FindControl(w[1].text);
    std::string shown;
    switch (c.kind) {
      case platform::ControlKind::CheckBox:
        shown = std::to_string(c.value);
        break;
      case platform::ControlKind::ListBox: {
        for (const auto& item : c.list) shown += (shown.empty() ? "" : " ") + Quote(item);
        break;
      }
      default:
        shown = Quote(c.text);
    }
    world_.transcript.Line("", "value " + w[1].text + " " + shown);
  } else if (cmd == "type") {
    Expect(w, 3, "type FORM.CONTROL \"TEXT\"");
    FindControl(w[1].text).text = w[2].text;
  } else if (cmd == "set") {
    Expect(w, 3, "set FORM.CONTROL 0|1");
    std::string id;
    SimForm* f = nullptr;
    SimControl& c = FindControl(w[1].text, &id, &f);
    const int v = ToInt(w[2]);
    if (c.kind != platform::ControlKind::CheckBox || (v != 0 && v != 1))
      throw ScriptError("set takes a check box and 0 or 1");
    if (c.value != v) {
      c.value = v;
      f->events.Control_Click(id);
    }
  } else if (cmd == "click" || cmd == "pick" || cmd == "leave") {
    if (cmd == "pick")
      Expect(w, 3, "pick FORM.CONTROL \"ENTRY\"");
    else
      Expect(w, 2, "click|leave FORM.CONTROL");
    std::string id;
    SimForm* f = nullptr;
    SimControl& c = FindControl(w[1].text, &id, &f);
    if (cmd == "click") {
      f->events.Control_Click(id);
    } else if (cmd == "leave") {
      f->events.Control_LostFocus(id);
    } else {
      if (c.kind != platform::ControlKind::ComboBox) throw ScriptError("pick takes a combo box");
      c.text = w[2].text;
      f->events.Control_Select(id);
    }
  } else if (cmd == "dblclick" || cmd == "close") {
    Expect(w, 2, "dblclick|close FORM");
    SimForm& f = FindForm(w[1].text);
    if (cmd == "dblclick")
      f.events.Form_DblClick();
    else
      f.events.Form_CloseRequest();
  } else if (cmd == "tray") {
    Expect(w, 2, "tray click|dblclick|rclick");
    // The icon reports to the settings window as mouse moves carrying the event code.
    std::vector<int> codes;
    if (w[1].text == "click")
      codes = {0x201, 0x202};
    else if (w[1].text == "dblclick")
      codes = {0x201, 0x202, 0x203, 0x202};
    else if (w[1].text == "rclick")
      codes = {0x204, 0x205};
    else
      throw ScriptError("tray click|dblclick|rclick");
    SimForm& main = FindForm("frmMain");
    for (int code : codes) main.events.Form_MouseMove(0, 0, double(code) * world_.twipsPerPixel, 0);
  } else if (cmd == "keys") {
    Expect(w, 2, "keys COMBO");
    PressKeys(w[1].text);
  } else if (cmd == "foreign") {
    Expect(w, 2, "foreign \"TITLE\"");
    const platform::WindowHandle h = world_.NewHandle();
    world_.windows[h] = SimWindow{w[1].text};
    world_.Activate(h);
  } else if (cmd == "usb") {
    if (w.size() == 2 && w[1].text == "unavailable") {
      world_.usbUnavailable = true;
      return;
    }
    Expect(w, 3, "usb plug|unplug|change \"ID\"");
    const std::string& action = w[1].text;
    if (action == "plug")
      world_.UsbEvent(platform::UsbEventKind::Creation, w[2].text);
    else if (action == "unplug")
      world_.UsbEvent(platform::UsbEventKind::Deletion, w[2].text);
    else if (action == "change")
      world_.UsbEvent(platform::UsbEventKind::Modification, w[2].text);
    else
      throw ScriptError("usb plug|unplug|change \"ID\", or usb unavailable");
  } else {
    throw ScriptError("unknown command " + cmd);
  }
}

void Simulator::PressKeys(const std::string& text) {
  const auto combo = ParseKeyCombo(text);
  if (!combo) throw ScriptError("not a key combination: " + text);
  std::vector<int> held;
  bool swallowed = false;
  for (int m : combo->modifiers) swallowed |= !KeyEvent(m, true, held);
  swallowed |= !KeyEvent(combo->key, true, held);
  swallowed |= !KeyEvent(combo->key, false, held);
  for (auto it = combo->modifiers.rbegin(); it != combo->modifiers.rend(); ++it)
    swallowed |= !KeyEvent(*it, false, held);
  if (swallowed) world_.transcript.Line("", "swallowed " + text);
}

bool Simulator::KeyEvent(int vk, bool down, std::vector<int>& held) {
  auto holds = [&held](int k) { return std::find(held.begin(), held.end(), k) != held.end(); };
  const bool alt = holds(VK_MENU) || vk == VK_MENU;
  const bool sys = alt && !holds(VK_CONTROL);
  platform::KBDLLHOOKSTRUCT record;
  record.vkCode = static_cast<uint32_t>(vk);
  record.flags = alt ? platform::LLKHF_ALTDOWN : 0;
  record.time = static_cast<uint32_t>(world_.now);
  const uintptr_t message = down ? (sys ? platform::WM_SYSKEYDOWN : platform::WM_KEYDOWN)
                                 : (sys ? platform::WM_SYSKEYUP : platform::WM_KEYUP);
  // The newest hook sees the event first; a copy, since a hook may remove itself.
  const std::vector<SimHook> hooks = world_.hooks;
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    if (!it->owner->ended && it->proc(platform::HC_ACTION, message, &record) != 0) return false;

  world_.keyDown[vk] = down;
  if (down) {
    held.push_back(vk);
  } else {
    std::erase(held, vk);
    return true;
  }
  auto win = world_.windows.find(world_.Foreground());
  if (win == world_.windows.end() || !win->second.form || win->second.owner->ended) return true;
  SimForm& form = *win->second.form;
  if (form.hasControls) {
    // Enter and Esc press the default and cancel buttons; typing goes to the boxes.
    if (vk == VK_RETURN && !form.defaultButton.empty())
      form.events.Control_Click(form.defaultButton);
    else if (vk == VK_ESCAPE && !form.cancelButton.empty())
      form.events.Control_Click(form.cancelButton);
  } else {
    form.events.Form_KeyDown(vk, ShiftMask(held));
  }
  return true;
}

}  // namespace varnok::sim
