#include "platform/qt/QtSession.h"

#include <algorithm>
#include <string>

namespace varnok::platform {

namespace {

using namespace std::chrono_literals;

// Sleep goes on a little before the login manager's own limit, so the program, not the
// time-out, lets it go, and the event log says why.
std::chrono::milliseconds Deadline(std::chrono::milliseconds delayMax) {
  return delayMax - std::min<std::chrono::milliseconds>(delayMax / 10, 500ms);
}

}  // namespace

QtSession::QtSession(QtDesktop& desktop, EventLog& log)
    : desktop_(desktop), log_(log), login_(log), screenSaver_(log) {
  deadline_.setSingleShot(true);
  deadline_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&deadline_, &QTimer::timeout, [this] { TooLate(); });
  desktop_.WhenLockHolds([this] {
    if (waiting_) GoOn();
  });
  desktop_.WhenLockInputTaken([this](bool taken) {
    if (events_) events_->LockInputTaken(taken);
  });
}

QtSession::~QtSession() {
  desktop_.WhenLockHolds({});
  desktop_.WhenLockInputTaken({});
}

void QtSession::Watch(SessionEvents& events) {
  events_ = &events;
  login_.Hold();
  // Just after the start: connecting to the bus costs the start nothing.
  QTimer::singleShot(0, &deadline_, [this] {
    login_.Start(
        {.lockRequested = [this] { events_->SessionAsksForLock(); },
         .prepareForSleep =
             [this](bool sleeping) {
               if (sleeping)
                 events_->SystemAboutToSleep();
               else
                 events_->SystemResumed();
             },
         .sessionType = [this](const std::string& type) { events_->SessionTypeKnown(type); }});
    screenSaver_.Start([this] { events_->ScreenSaverStarted(); });
  });
}

void QtSession::HoldSleep() {
  login_.Hold();
}

void QtSession::LetSleepGoOnOnceLocked() {
  if (desktop_.LockHolds()) {
    GoOn();
    return;
  }
  if (waiting_) return;
  waiting_ = true;
  since_ = std::chrono::steady_clock::now();
  deadline_.start(Deadline(login_.DelayMax()));
}

void QtSession::LetSleepGoOn() {
  GoOn();
}

void QtSession::GoOn() {
  waiting_ = false;
  deadline_.stop();
  login_.Release();
}

void QtSession::TooLate() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - since_)
                      .count();
  log_.LogEvent("sleep: the lock did not hold within " + std::to_string(ms) + " ms (" +
                desktop_.WhyLockDoesNotHold() + "); sleep goes on");
  GoOn();
}

void QtSession::SetLockedHint(bool locked) {
  login_.SetLockedHint(locked);
}

bool QtSession::LockSession(std::string& why) {
  return login_.LockSession(why);
}

}  // namespace varnok::platform
