#include "lock/SessionLock.h"

#include <exception>
#include <string>
#include <utility>

namespace varnok::lock {

SessionLock::SessionLock(std::function<void()> lock, platform::Session& session,
                         platform::EventLog& log)
    : lock_(std::move(lock)), session_(session), log_(log) {}

void SessionLock::Lock(std::string_view why) {
  // As with the lock hot key, a failure never takes the program down; the log says why.
  try {
    lock_();
  } catch (const std::exception& e) {
    log_.LogEvent(std::string("lock on ") + std::string(why) + ": " + e.what());
  }
}

void SessionLock::SessionAsksForLock() {
  Lock("the session's request");
}

void SessionLock::ScreenSaverStarted() {
  Lock("the screen saver");
}

void SessionLock::SystemAboutToSleep() {
  Lock("sleep");
  // Also when the lock failed: the sleep then goes on once the login manager's time is up.
  session_.LetSleepGoOnOnceLocked();
}

void SessionLock::SystemResumed() {
  session_.HoldSleep();
}

}  // namespace varnok::lock
