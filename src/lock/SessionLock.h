// Locks the screen when the session or the machine asks for it: the session's lock
// request, the screen saver starting, the system about to sleep. The lock is the one the
// lock hot key starts; when the screen is locked already nothing new happens. A sleep
// waits until the lock holds; after it, the next sleep is held again. The session's
// unlock request is never acted on: only the key and the password open the lock. Input
// taken from the lock by another client is said in the event log and handed on, for the
// logon dialog to say it too. On a Wayland session the login manager's lock request is the
// desktop's own locker's to answer (the program's lock asks the login manager, which would
// ask again): it is only logged.
#pragma once

#include <functional>
#include <string_view>

#include "platform/EventLog.h"
#include "platform/Session.h"

namespace varnok::lock {

class SessionLock : public platform::SessionEvents {
 public:
  // `lock` locks the screen as the lock hot key does; `inputTaken` tells the windows that
  // another client holds the keyboard or the pointer (true) or no longer does (false);
  // `wayland` is the program's decision, set here too when the login manager says so.
  SessionLock(std::function<void()> lock, std::function<void(bool)> inputTaken, bool& wayland,
              platform::Session& session, platform::EventLog& log);

  void SessionAsksForLock() override;
  void SystemAboutToSleep() override;
  void SystemResumed() override;
  void ScreenSaverStarted() override;
  void LockInputTaken(bool taken) override;
  void SessionTypeKnown(std::string_view type) override;

 private:
  void Lock(std::string_view why);

  std::function<void()> lock_;
  std::function<void(bool)> inputTaken_;
  bool& wayland_;
  platform::Session& session_;
  platform::EventLog& log_;
};

}  // namespace varnok::lock
