#include "lock/SessionLock.h"

#include "lock/SessionKind.h"

#include <exception>
#include <string>
#include <utility>

namespace varnok::lock {

SessionLock::SessionLock(std::function<void()> lock, std::function<void(bool)> inputTaken,
                         bool& wayland, platform::Session& session, platform::EventLog& log)
    : lock_(std::move(lock)),
      inputTaken_(std::move(inputTaken)),
      wayland_(wayland),
      session_(session),
      log_(log) {}

void SessionLock::Lock(std::string_view why) {
  // As with the lock hot key, a failure never takes the program down; the log says why.
  try {
    lock_();
  } catch (const std::exception& e) {
    log_.LogEvent(std::string("lock on ") + std::string(why) + ": " + e.what());
  }
}

void SessionLock::SessionAsksForLock() {
  if (wayland_) {
    log_.LogEvent("session: lock request left to the desktop's own locker (Wayland)");
    return;
  }
  Lock("the session's request");
}

void SessionLock::SessionTypeKnown(std::string_view type) {
  if (wayland_) return;
  const std::optional<std::string> wayland = WaylandByLoginManager(type);
  if (!wayland) return;
  // The environment said X11 and was logged so; the login manager knows better.
  wayland_ = true;
  LogSessionKind(log_, wayland);
}

void SessionLock::ScreenSaverStarted() {
  Lock("the screen saver");
}

void SessionLock::SystemAboutToSleep() {
  Lock("sleep");
  // On Wayland the desktop's own locker holds the sleep for its lock, if it wants to.
  if (wayland_) {
    session_.LetSleepGoOn();
    return;
  }
  // Also when the lock failed: the sleep then goes on once the login manager's time is up.
  session_.LetSleepGoOnOnceLocked();
}

void SessionLock::LockInputTaken(bool taken) {
  log_.LogEvent(taken ? "lock: another program holds the keyboard or the pointer; keys typed now "
                        "may reach it; the lock takes them back as soon as it lets go"
                      : "lock: the keyboard and the pointer are held by the lock again");
  inputTaken_(taken);
}

void SessionLock::SystemResumed() {
  session_.HoldSleep();
}

}  // namespace varnok::lock
