/*
 * Executes a test script line by line against the simulated desktop. Step splits a line, Execute
 * dispatches it to a command handler by its first word, and due key answers and posted messages
 * are delivered after each command. When a program instance waits in a message box or a sleep, the
 * world calls back into RunUntil or RunOne, so script commands keep running beneath the waiting
 * handler. ProgramEnded unwinds a killed instance's waits, and ScriptEnd or ScriptError ends the
 * run.
 */
#include "platform/sim/Simulator.h"

#include <cstdlib>

#include <map>

#include "config/ADO.h"
#include "forms/frmMain.h"

namespace varnok::sim {

namespace {

// The script ran out while the program was waiting inside a handler.
struct ScriptEnd {};

}  // namespace

// Accepts only an unquoted base-10 integer with no trailing text: "42" and "-5" pass, while "42ms"
// and a quoted "42" throw.
int ToInt(const Word& w) {
  char* end = nullptr;
  const long v = std::strtol(w.text.c_str(), &end, 10);
  if (w.quoted || w.text.empty() || *end != '\0') throw ScriptError("not a number: " + w.text);
  return static_cast<int>(v);
}

// The count includes the command word, so `tick 100` needs exactly 2.
void Expect(const Simulator::Words& words, size_t count, const char* usage) {
  if (words.size() != count) throw ScriptError(std::string("usage: ") + usage);
}

Simulator::Simulator(std::ostream& out, std::vector<std::string> lines)
    : world_(out), lines_(std::move(lines)) {
  // An empty variable counts as unset.
  if (const char* dir = std::getenv("VARNOK_SIM_EXEDIR"); dir && *dir) {
    world_.exeDir = dir;
    world_.transcript.NameFolder(dir);
  }
  // Modal waits and sleeps inside the program call back here to run further script lines.
  world_.runModal = [this](SimBox& box) { RunUntil(&box); };
  world_.runOne = [this](SimInstance& waiting) { RunOne(waiting); };
}

Simulator::~Simulator() {
  // The second instance is destroyed before the first.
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

bool Simulator::Step() {
  // Running out of lines is not an error; Run treats ScriptEnd as the normal end and returns 0.
  if (next_ >= lines_.size()) throw ScriptEnd{};
  const Words words = SplitLine(lines_[next_++]);
  // A blank line returns false without delivering answers or messages, so RunOne goes on to the
  // next real command.
  if (words.empty()) return false;
  Execute(words);
  // A key's answer comes as an event once the command's handlers have returned.
  world_.DeliverAnswers();
  world_.DispatchPosted();
  return true;
}

void Simulator::RunUntil(SimBox* box) {
  while (!box || !box->closed) {
    try {
      // With no box this loops until ScriptEnd; with a box, it loops until a command such as `ok`
      // sets closed.
      Step();
    } catch (const ProgramEnded& e) {
      // Handlers of the ended program below this point unwind with it.
      if (box && box->instance == e.instance) throw;
    }
  }
}

// Returns after one command that did something. The end of a program other than the waiting one
// counts as that command, while the waiting program's own end propagates so its sleep unwinds.
void Simulator::RunOne(SimInstance& waiting) {
  for (;;) {
    try {
      if (Step()) return;
    } catch (const ProgramEnded& e) {
      if (e.instance == &waiting) throw;
      return;
    }
  }
}

SimInstance& Simulator::Running() {
  // Only the first instance counts as the running program, and an ended one is treated as absent.
  if (!first_ || first_->ended) throw ScriptError("the program is not running");
  return *first_;
}

SimForm& Simulator::FindForm(const std::string& name) {
  // The first instance is searched first, so its form hides a second instance's form of the same
  // name; ended instances are skipped.
  for (SimInstance* inst : {first_.get(), second_.get()})
    if (inst && !inst->ended)
      if (SimForm* f = inst->FindForm(name)) return *f;
  throw ScriptError("no loaded form " + name);
}

// controlId and form are optional out-parameters, filled only on success.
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

void Simulator::Execute(const Words& w) {
  using Handler = void (Simulator::*)(const Words&);
  // Several words share one handler, which tells them apart by w[0]; Step never passes an empty
  // line here.
  static const std::map<std::string, Handler, std::less<>> kCommands = {
      {"start", &Simulator::StartCommand},
      {"start-second", &Simulator::StartCommand},
      {"kill", &Simulator::KillCommand},
      {"lock-request", &Simulator::LockRequestCommand},
      {"kept", &Simulator::KeptCommand},
      {"db", &Simulator::DbCommand},
      {"tick", &Simulator::TickCommand},
      {"screen", &Simulator::ScreenCommand},
      {"ok", &Simulator::OkCommand},
      {"state", &Simulator::StateCommand},
      {"foreign", &Simulator::ForeignCommand},
      {"usb", &Simulator::UsbCommand},
      {"fido", &Simulator::FidoCommand},
      {"value", &Simulator::ValueCommand},
      {"type", &Simulator::TypeCommand},
      {"set", &Simulator::SetCommand},
      {"click", &Simulator::ControlCommand},
      {"pick", &Simulator::ControlCommand},
      {"leave", &Simulator::ControlCommand},
      {"select", &Simulator::SelectCommand},
      {"hover", &Simulator::HoverCommand},
      {"dblclick", &Simulator::FormCommand},
      {"close", &Simulator::FormCommand},
      {"menu", &Simulator::MenuCommand},
      {"keys", &Simulator::KeysCommand},
      {"take", &Simulator::TakeCommand},
      {"tray", &Simulator::TrayCommand},
      {"reg", &Simulator::RegCommand},
      {"mouse", &Simulator::MouseCommand},
      {"activate", &Simulator::ActivateCommand},
      {"theme", &Simulator::ThemeCommand},
      {"workarea", &Simulator::WorkAreaCommand},
      {"paint", &Simulator::PaintCommand},
      {"skin", &Simulator::SkinCommand},
      {"restore", &Simulator::RestoreCommand},
      {"login-manager", &Simulator::LoginManagerCommand},
      {"display", &Simulator::DisplayCommand},
      {"session", &Simulator::SessionCommand},
      {"system", &Simulator::SystemCommand},
      {"screensaver", &Simulator::ScreenSaverCommand},
      {"grab", &Simulator::GrabCommand},
  };
  auto it = kCommands.find(w[0].text);
  if (it == kCommands.end()) throw ScriptError("unknown command " + w[0].text);
  (this->*(it->second))(w);
}

void Simulator::Start(bool second) {
  auto& slot = second ? second_ : first_;
  // start refuses while the first instance runs, but start-second may replace a second instance at
  // any time.
  if (!second && first_ && !first_->ended) throw ScriptError("the program runs already");
  const bool previous = first_ && !first_->ended;
  // The old instance in the slot is destroyed before its successor is built.
  slot.reset();
  // The last argument is true only for a second instance started while the first one still runs.
  slot = std::make_unique<SimInstance>(world_, second ? "[2] " : "", second && previous);
  SimInstance& inst = *slot;
  inst.program =
      std::make_unique<app::Program>(inst.Services(), config::Secrets::FromEnvironment());
  inst.program->Start();
}

void Simulator::StartCommand(const Words& w) {
  const bool second = w[0].text == "start-second";
  Expect(w, 1, second ? "start-second" : "start");
  Start(second);
}

void Simulator::KillCommand(const Words& w) {
  Expect(w, 1, "kill");
  SimInstance& inst = Running();
  // The killed line is written before Kill, so it comes before any lines the shutdown writes.
  inst.Line("killed");
  inst.Kill();
  // Handlers of the dead program that wait below (in a message box) unwind without running on.
  throw ProgramEnded{&inst};
}

void Simulator::TickCommand(const Words& w) {
  Expect(w, 2, "tick MS");
  world_.Advance(ToInt(w[1]));
}

void Simulator::ScreenCommand(const Words& w) {
  if (w.size() != 3 && w.size() != 4) throw ScriptError("usage: screen WIDTH HEIGHT [TWIPS]");
  world_.screenWidthPx = ToInt(w[1]);
  world_.screenHeightPx = ToInt(w[2]);
  if (w.size() == 4) world_.twipsPerPixel = ToInt(w[3]);
}

void Simulator::OkCommand(const Words& w) {
  Expect(w, 1, "ok");
  if (world_.boxes.empty()) throw ScriptError("no message box is open");
  // Only the innermost box closes; the RunUntil waiting on it returns after this step.
  world_.boxes.back()->closed = true;
}

void Simulator::StateCommand(const Words& w) {
  Expect(w, 1, "state");
  // Reads the first instance even after it has ended, as long as it was started once; main-form
  // fields appear only once the program reports Started.
  if (!first_ || !first_->program) throw ScriptError("the program was never started");
  app::Program& p = *first_->program;
  const state::ProcessState& s = p.State();
  auto b = [](bool v) { return v ? "1" : "0"; };
  std::string line = std::string("state IsLocked=") + b(s.IsLocked) +
                     " IsExitApp=" + b(s.IsExitApp) + " IsAddUsb=" + b(s.IsAddUsb) +
                     " IsAddUsbOpen=" + b(s.IsAddUsbOpen);
  if (p.Started())
    line += " isRunOnce=" + std::to_string(p.Main().isRunOnce) +
            " isCheckUsb=" + b(p.Main().isCheckUsb) + " IsExitLock=" + b(p.Main().ExitLock());
  world_.transcript.Line("", line);
}

void Simulator::ForeignCommand(const Words& w) {
  Expect(w, 2, "foreign \"TITLE\"");
  const platform::WindowHandle h = world_.NewHandle();
  // A window with no owner, form or box stands for another program's window and takes the
  // foreground.
  world_.windows[h] = SimWindow{w[1].text};
  world_.Activate(h);
}

void Simulator::UsbCommand(const Words& w) {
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
}

void Simulator::FidoCommand(const Words& w) {
  constexpr const char* kUsage =
      "fido \"ID\" proves|bad-signature|no-credential [MS], counter N, "
      "touch|refuse|no-touch|u2f-only|unproven, or none";
  if (w.size() != 3 && w.size() != 4) throw ScriptError(std::string("usage: ") + kUsage);
  const std::string& id = w[1].text;
  const std::string& what = w[2].text;
  if (what == "none") {
    if (w.size() != 3) throw ScriptError(std::string("usage: ") + kUsage);
    world_.keys.erase(id);
    return;
  }
  // Creates a default key on first mention: proves, no delay, counter 0, touched.
  SimKey& key = world_.keys[id];
  static const std::map<std::string, SimKey::Touch> kTouches = {
      {"touch", SimKey::Touch::Touched},      {"refuse", SimKey::Touch::Refused},
      {"no-touch", SimKey::Touch::Untouched}, {"u2f-only", SimKey::Touch::U2fOnly},
      {"unproven", SimKey::Touch::Unproven},
  };
  if (auto touch = kTouches.find(what); touch != kTouches.end()) {
    if (w.size() != 3) throw ScriptError(std::string("usage: ") + kUsage);
    key.touch = touch->second;
    return;
  }
  if (what == "counter") {
    // A negative counter is rejected before the cast to uint32_t.
    if (w.size() != 4 || ToInt(w[3]) < 0) throw ScriptError(std::string("usage: ") + kUsage);
    key.signCount = static_cast<uint32_t>(ToInt(w[3]));
    return;
  }
  if (what == "proves")
    key.proof = SimKey::Proof::Proves;
  else if (what == "bad-signature")
    key.proof = SimKey::Proof::BadSignature;
  else if (what == "no-credential")
    key.proof = SimKey::Proof::NoCredential;
  else
    throw ScriptError(std::string("usage: ") + kUsage);
  // A proof word without MS resets the delay to 0; proof, touch and counter are set by separate
  // commands and leave each other unchanged.
  key.delayMs = w.size() == 4 ? ToInt(w[3]) : 0;
}

}  // namespace varnok::sim
