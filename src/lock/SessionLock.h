// Locks the screen when the session or the machine asks for it: the session's lock
// request, the screen saver starting, the system about to sleep. The lock is the one the
// lock hot key starts; when the screen is locked already nothing new happens. A sleep
// waits until the lock holds; after it, the next sleep is held again. The session's
// unlock request is never acted on: only the key and the password open the lock.
#pragma once

#include <functional>
#include <string_view>

#include "platform/EventLog.h"
#include "platform/Session.h"

namespace varnok::lock {

class SessionLock : public platform::SessionEvents {
 public:
  // `lock` locks the screen as the lock hot key does.
  SessionLock(std::function<void()> lock, platform::Session& session, platform::EventLog& log);

  void SessionAsksForLock() override;
  void SystemAboutToSleep() override;
  void SystemResumed() override;
  void ScreenSaverStarted() override;

 private:
  void Lock(std::string_view why);

  std::function<void()> lock_;
  platform::Session& session_;
  platform::EventLog& log_;
};

}  // namespace varnok::lock
