// The session and the machine's sleep on the real desktop: the login manager's signals and
// sleep inhibitor (LoginSession), the X server's screen saver (ScreenSaverWatch), and the
// wait for the lock to hold before sleep goes on. Set up just after the start, so the start
// never waits for the bus.
#pragma once

#include <QTimer>

#include <chrono>

#include "platform/EventLog.h"
#include "platform/Session.h"
#include "platform/qt/LoginSession.h"
#include "platform/qt/QtDesktop.h"
#include "platform/qt/ScreenSaverWatch.h"

namespace varnok::platform {

class QtSession : public Session {
 public:
  QtSession(QtDesktop& desktop, EventLog& log);
  ~QtSession() override;
  QtSession(const QtSession&) = delete;
  QtSession& operator=(const QtSession&) = delete;

  void Watch(SessionEvents& events) override;
  void HoldSleep() override;
  void LetSleepGoOnOnceLocked() override;
  void LetSleepGoOn() override;
  void SetLockedHint(bool locked) override;
  bool LockSession(std::string& why) override;

 private:
  void GoOn();
  void TooLate();

  QtDesktop& desktop_;
  EventLog& log_;
  LoginSession login_;
  ScreenSaverWatch screenSaver_;
  SessionEvents* events_ = nullptr;
  // A sleep waits for the lock to hold, at most until this fires.
  QTimer deadline_;
  bool waiting_ = false;
  std::chrono::steady_clock::time_point since_;
};

}  // namespace varnok::platform
