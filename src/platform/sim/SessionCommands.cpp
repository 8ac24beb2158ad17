// The session and the machine: the login manager, its lock request, sleep and resume, the
// display server's screen saver, the lock's input taken by another client, and what the program
// keeps across its starts.
#include "platform/sim/Simulator.h"

namespace varnok::sim {

void Simulator::LoginManagerCommand(const Words& w) {
  Expect(w, 2, "login-manager on|off");
  if (w[1].text != "on" && w[1].text != "off") throw ScriptError("usage: login-manager on|off");
  // Only the flag changes here. The session, system and lock-request commands check it later.
  world_.loginManager = w[1].text == "on";
}

void Simulator::DisplayCommand(const Words& w) {
  Expect(w, 2, "display wayland|x11");
  if (w[1].text != "wayland" && w[1].text != "x11") throw ScriptError("usage: display wayland|x11");
  world_.wayland = w[1].text == "wayland";
}

void Simulator::SessionCommand(const Words& w) {
  // The three-word form "session type X" is handled before Expect, because the lock form must have
  // exactly two words.
  if (w.size() == 3 && w[1].text == "type") {
    // Session type, lock, sleep and resume need the login manager. The screen saver and grab
    // commands do not.
    if (!world_.loginManager) throw ScriptError("no login manager serves the session");
    const std::string type = w[2].text;
    ToWatchers([&type](platform::SessionEvents& e) { e.SessionTypeKnown(type); });
    return;
  }
  Expect(w, 2, "session lock|type TYPE");
  if (w[1].text != "lock") throw ScriptError("usage: session lock|type TYPE");
  if (!world_.loginManager) throw ScriptError("no login manager serves the session");
  ToWatchers([](platform::SessionEvents& e) { e.SessionAsksForLock(); });
}

void Simulator::SystemCommand(const Words& w) {
  Expect(w, 2, "system sleep|resume");
  // Any word other than "sleep" or "resume" is refused before anything is delivered.
  const bool sleep = w[1].text == "sleep";
  if (!sleep && w[1].text != "resume") throw ScriptError("usage: system sleep|resume");
  if (!world_.loginManager) throw ScriptError("no login manager serves the session");
  ToWatchers([sleep](platform::SessionEvents& e) {
    if (sleep)
      e.SystemAboutToSleep();
    else
      e.SystemResumed();
  });
}

void Simulator::ScreenSaverCommand(const Words& w) {
  Expect(w, 2, "screensaver on");
  if (w[1].text != "on") throw ScriptError("usage: screensaver on");
  ToWatchers([](platform::SessionEvents& e) { e.ScreenSaverStarted(); });
}

void Simulator::GrabCommand(const Words& w) {
  Expect(w, 2, "grab taken|back");
  // "taken" delivers true and "back" delivers false through the same event.
  const bool taken = w[1].text == "taken";
  if (!taken && w[1].text != "back") throw ScriptError("usage: grab taken|back");
  ToWatchers([taken](platform::SessionEvents& e) { e.LockInputTaken(taken); });
}

void Simulator::KeptCommand(const Words& w) {
  Expect(w, 2, "kept readonly");
  if (w[1].text != "readonly") throw ScriptError("usage: kept readonly");
  // Only the flag is set; nothing is delivered to the instances.
  world_.keptReadOnly = true;
}

// Delivers to the first instance and then to the second, skipping any that is missing, has ended,
// or whose session has no event receiver.
void Simulator::ToWatchers(const std::function<void(platform::SessionEvents&)>& deliver) {
  for (SimInstance* inst : {first_.get(), second_.get()})
    if (inst && !inst->ended)
      if (platform::SessionEvents* events = inst->session.Events()) deliver(*events);
}

}  // namespace varnok::sim
