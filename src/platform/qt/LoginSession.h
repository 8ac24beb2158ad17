// The login manager on the system bus (org.freedesktop.login1): the program's session, a
// delay inhibitor for sleep, the signals for sleep and for the session's lock request, and
// the session's locked hint. Every call is asynchronous: the start and the event loop never
// wait on the bus. Without a system bus, a login manager or a session, what is missing is
// said in one event log line and the rest goes on; a login manager that leaves and comes
// back is met again (its session found, a new inhibitor taken, the hint set again).
//
// VARNOK_TRACE=1: `sleep inhibit NS` (a delay inhibitor is held), `sleep go-on NS` (its
// descriptor closed), `prepare for sleep NS`, `resumed NS`, `session lock request`,
// `session hint locked|unlocked`, `session lock-session` (wall-clock ns).
#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/EventLog.h"
#include "platform/linux/LinuxProcess.h"
#include "platform/qt/DBusSignal.h"

namespace varnok::platform {

class LoginSession {
 public:
  struct Reports {
    std::function<void()> lockRequested;
    // true: about to sleep; false: resumed.
    std::function<void(bool)> prepareForSleep;
    // The session's type as the login manager tells it ("wayland", "x11"...).
    std::function<void(const std::string&)> sessionType;
  };

  explicit LoginSession(EventLog& log);
  ~LoginSession();
  LoginSession(const LoginSession&) = delete;
  LoginSession& operator=(const LoginSession&) = delete;

  // Connects to the system bus and reports from then on; once.
  void Start(Reports reports);
  // A delay inhibitor is wanted from now on: taken when none is held or asked for.
  void Hold();
  // Closes the inhibitor's descriptor (one still asked for is closed as it comes).
  void Release();
  void SetLockedHint(bool locked);
  // Asks the login manager to lock the program's session. Before the asynchronous start has
  // found the session (a start locked), it is looked up at once, waiting on the bus; false
  // with why when there is no bus, login manager or session.
  bool LockSession(std::string& why);
  // How long the login manager lets a delay inhibitor hold a sleep (5 s until read).
  std::chrono::milliseconds DelayMax() const { return delayMax_; }

 private:
  // The login manager is there (at the start, or back): session, delay limit, inhibitor.
  void Meet();
  void Left();
  void FindSession();
  void FindSessionByPid();
  void Found(const QString& path);
  void TakeInhibitor();
  void ReadDelayMax();
  void SendHint();
  void ReadType();
  // The session's path found waiting on the bus; empty with why when there is none.
  QString FindSessionNow(QDBusConnection& bus, std::string& why) const;
  // `onReply` runs with the reply unless the login manager left or came back meanwhile.
  void Call(const QDBusMessage& call, std::function<void(const QDBusMessage&)> onReply);
  // One event log line for each thing missing, never repeated.
  void Missing(const std::string& line);

  EventLog& log_;
  Reports reports_;
  bool started_ = false;
  std::optional<QDBusConnection> bus_;
  // Owns the pending calls' watchers: none outlives this object.
  QObject calls_;
  std::unique_ptr<QDBusServiceWatcher> presence_;
  DBusSignal sleepSignal_;
  DBusSignal lockSignal_;
  // Counts the login manager's comings and goings: older replies are dropped.
  int generation_ = 0;
  bool present_ = false;
  QString sessionPath_;
  UniqueFd inhibitor_;
  bool wanted_ = false;
  bool inhibitAsked_ = false;
  std::optional<bool> hint_;
  std::chrono::milliseconds delayMax_{5000};
  std::set<std::string> said_;
};

}  // namespace varnok::platform
