/*
 * Tracks one instance's sleep inhibitor against the world's login manager. Watch takes the
 * inhibitor at once. Letting sleep go on either happens immediately, waits for a visible lock
 * cover, or happens when a deadline timer of kInhibitDelayMaxMs fires.
 */
#include "platform/sim/SimSession.h"

#include "platform/sim/SimForm.h"
#include "platform/sim/SimInstance.h"

namespace varnok::sim {

SimSession::SimSession(SimInstance& instance) : instance_(instance) {}

SimSession::~SimSession() = default;

bool SimSession::Present() const {
  return instance_.world.loginManager;
}

void SimSession::Watch(platform::SessionEvents& events) {
  events_ = &events;
  HoldSleep();
}

void SimSession::HoldSleep() {
  if (!Present() || held_) return;
  held_ = true;
  instance_.Line("sleep inhibit");
}

void SimSession::LetSleepGoOnOnceLocked() {
  if (!held_) return;
  // If a lock cover is already showing, sleep goes on at once; otherwise the sleep waits up to
  // 5000 ms for CoverShown.
  for (const auto& [name, form] : instance_.forms)
    if (form->Role() == platform::WindowRole::LockCover && form->Visible()) {
      Release(nullptr);
      return;
    }
  // A second call while waiting starts no second timer.
  if (deadline_) return;
  deadline_ = std::make_unique<SimTimer>(
      instance_.world, instance_, "session.sleepDelay", SimWorld::kInhibitDelayMaxMs,
      [this] { Release("sleep: the lock did not hold in time; sleep goes on"); });
  deadline_->SetEnabled(true);
}

void SimSession::LetSleepGoOn() {
  if (held_) Release(nullptr);
}

void SimSession::CoverShown() {
  if (deadline_) Release(nullptr);
}

void SimSession::Release(const char* why) {
  // Disabling writes the timer's off line before the go-on line.
  if (deadline_) deadline_->SetEnabled(false);
  if (why) instance_.LogEvent(why);
  held_ = false;
  instance_.Line("sleep go-on");
  // A timer may go from inside its own tick.
  deadline_.reset();
}

void SimSession::SetLockedHint(bool locked) {
  if (!Present()) return;
  instance_.Line(std::string("session hint ") + (locked ? "locked" : "unlocked"));
}

bool SimSession::LockSession(std::string& why) {
  if (!Present()) {
    why = "no login manager to lock the session";
    return false;
  }
  instance_.Line("session lock-session");
  return true;
}

void SimSession::Ended() {
  events_ = nullptr;
  // Drops the timer and the hold without writing a go-on line.
  deadline_.reset();
  held_ = false;
}

}  // namespace varnok::sim
