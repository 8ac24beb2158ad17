// The login manager of the simulated desktop: present only when the script says so
// (`login-manager on` before `start`), so a start without it reads as it always did. It
// records the sleep inhibitor and the locked hint as transcript lines.
#pragma once

#include <memory>

#include "platform/Session.h"

namespace varnok::sim {

class SimInstance;
class SimTimer;

class SimSession : public platform::Session {
 public:
  explicit SimSession(SimInstance& instance);
  ~SimSession() override;

  void Watch(platform::SessionEvents& events) override;
  void HoldSleep() override;
  void LetSleepGoOnOnceLocked() override;
  void LetSleepGoOn() override;
  void SetLockedHint(bool locked) override;
  bool LockSession(std::string& why) override;

  // Where the script's triggers go; null until the program watches, and after it ended.
  platform::SessionEvents* Events() const { return events_; }
  // The lock cover of this instance just showed: a sleep waiting for it goes on.
  void CoverShown();
  // The process ends: its inhibitor's descriptor closes with it.
  void Ended();

 private:
  bool Present() const;
  void Release(const char* why);

  SimInstance& instance_;
  platform::SessionEvents* events_ = nullptr;
  bool held_ = false;
  // A sleep waits for the lock; it goes on anyway when this timer fires.
  std::unique_ptr<SimTimer> deadline_;
};

}  // namespace varnok::sim
