/*
 * Tracks the login manager on the system bus and reports its sleep and lock signals through the
 * callbacks handed to Start. Start connects to the bus and subscribes to PrepareForSleep, then
 * finds the login manager two ways: a name watcher, and a one-off NameHasOwner call. Each arrival
 * runs Meet, which reads the delay limit, finds the session and takes a sleep inhibitor. Finding
 * the session connects its Lock signal, sends any pending locked hint and reads its type. Every
 * asynchronous call goes through Call, which drops replies that arrive after the manager has left
 * or come back since the call was made. LockSession is the only path that may block, and only when
 * the session is not yet known.
 */
#include "platform/qt/LoginSession.h"

#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "platform/qt/Trace.h"

namespace varnok::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");

QDBusMessage ManagerCall(const QString& method) {
  return QDBusMessage::createMethodCall(kService, kManagerPath, kManager, method);
}

// Prefers the human-readable error text and falls back to the error name when the reply carries no
// message.
std::string Text(const QDBusMessage& reply) {
  return reply.errorMessage().isEmpty() ? reply.errorName().toStdString()
                                        : reply.errorMessage().toStdString();
}

// Anything other than a method return counts as failed, including error replies such as timeouts.
bool Failed(const QDBusMessage& reply) {
  return reply.type() != QDBusMessage::ReplyMessage;
}

}  // namespace

LoginSession::LoginSession(EventLog& log)
    : log_(log),
      sleepSignal_([this](const QDBusMessage& m) {
        // PrepareForSleep carries one boolean; a signal with no arguments is read as resumed.
        const bool sleeping = !m.arguments().isEmpty() && m.arguments().front().toBool();
        trace::Line(sleeping ? "prepare for sleep %lld" : "resumed %lld", trace::NowNs());
        if (reports_.prepareForSleep) reports_.prepareForSleep(sleeping);
      }),
      lockSignal_([this](const QDBusMessage&) {
        trace::Line("session lock request");
        if (reports_.lockRequested) reports_.lockRequested();
      }) {}

LoginSession::~LoginSession() = default;

// `insert(...).second` is true only the first time a given text is seen, so an identical line is
// logged once; a line with different error text is logged again.
void LoginSession::Missing(const std::string& line) {
  if (said_.insert(line).second) log_.LogEvent(line);
}

void LoginSession::Start(Reports reports) {
  if (started_) return;
  // Set before the bus check, so a Start that found no bus is never retried.
  started_ = true;
  reports_ = std::move(reports);
  // Connecting is the one call that waits (a local socket); the rest is asynchronous.
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) {
    Missing("session: no system bus (" + bus.lastError().message().toStdString() +
            "); no lock before sleep or on the session's request");
    return;
  }
  // Left empty when there is no bus, which turns every later Call into a no-op.
  bus_ = bus;
  if (!sleepSignal_.Connect(bus, kService, kManagerPath, kManager,
                            QStringLiteral("PrepareForSleep")))
    Missing("session: the system bus refused the sleep signal; no lock before sleep");
  presence_ = std::make_unique<QDBusServiceWatcher>(
      kService, bus,
      QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
  QObject::connect(presence_.get(), &QDBusServiceWatcher::serviceRegistered, &calls_,
                   [this] { Meet(); });
  QObject::connect(presence_.get(), &QDBusServiceWatcher::serviceUnregistered, &calls_,
                   [this] { Left(); });
  QDBusMessage has = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  has << kService;
  // If the watcher saw the registration first, Meet has already bumped the generation and this
  // reply is dropped by Call; `present_` guards against meeting twice in any case. A missing
  // manager is only logged, and the watcher still meets it if it registers later.
  Call(has, [this](const QDBusMessage& reply) {
    if (!Failed(reply) && !reply.arguments().isEmpty() && reply.arguments().front().toBool()) {
      if (!present_) Meet();
      return;
    }
    Missing(
        "session: no login manager (org.freedesktop.login1) on the system bus; no lock "
        "before sleep or on the session's request");
  });
}

void LoginSession::Call(const QDBusMessage& call,
                        std::function<void(const QDBusMessage&)> onReply) {
  if (!bus_) return;
  // Parented to calls_, which deletes the watchers still pending when this object goes.
  auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call), &calls_);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &calls_,
                   [this, watcher, generation = generation_, onReply = std::move(onReply)] {
                     watcher->deleteLater();
                     if (generation == generation_) onReply(watcher->reply());
                   });
}

void LoginSession::Meet() {
  // Bumping the generation drops replies from the previous presence. `inhibitAsked_` is reset
  // because the old Inhibit reply will now be dropped and would never clear it.
  ++generation_;
  present_ = true;
  inhibitAsked_ = false;
  ReadDelayMax();
  FindSession();
  TakeInhibitor();
}

void LoginSession::Left() {
  ++generation_;
  present_ = false;
  // `hint_` and `wanted_` are kept, so the hint is sent again and the inhibitor taken again when
  // the manager returns.
  inhibitAsked_ = false;
  // Its inhibitor went with it; the next one is taken when it comes back.
  inhibitor_ = UniqueFd();
  sessionPath_.clear();
  lockSignal_.Disconnect();
  Missing("session: the login manager left the system bus; waiting for it to come back");
}

void LoginSession::ReadDelayMax() {
  QDBusMessage get = QDBusMessage::createMethodCall(
      kService, kManagerPath, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  get << kManager << QStringLiteral("InhibitDelayMaxUSec");
  Call(get, [this](const QDBusMessage& reply) {
    // Properties.Get wraps the value in a variant. The value is in microseconds and is truncated
    // to milliseconds, e.g. 5000000 becomes 5000 ms; zero or an unreadable value keeps the current
    // limit.
    if (Failed(reply) || reply.arguments().isEmpty()) return;  // the 5 s default stays
    const QVariant value = reply.arguments().front().value<QDBusVariant>().variant();
    bool ok = false;
    const qulonglong usec = value.toULongLong(&ok);
    if (ok && usec > 0) delayMax_ = std::chrono::milliseconds(usec / 1000);
  });
}

void LoginSession::FindSession() {
  // A set, non-empty session id is tried first; when it is unset, empty or unknown to the manager,
  // the lookup falls back to the process id.
  const char* id = std::getenv("XDG_SESSION_ID");
  if (!id || !*id) {
    FindSessionByPid();
    return;
  }
  QDBusMessage get = ManagerCall(QStringLiteral("GetSession"));
  get << QString::fromLocal8Bit(id);
  Call(get, [this](const QDBusMessage& reply) {
    if (Failed(reply) || reply.arguments().isEmpty())
      FindSessionByPid();
    else
      Found(reply.arguments().front().value<QDBusObjectPath>().path());
  });
}

void LoginSession::FindSessionByPid() {
  QDBusMessage get = ManagerCall(QStringLiteral("GetSessionByPID"));
  get << static_cast<uint>(getpid());
  Call(get, [this](const QDBusMessage& reply) {
    if (Failed(reply) || reply.arguments().isEmpty()) {
      Missing("session: no login session for the program (" + Text(reply) +
              "); no lock on the session's request, no locked hint");
      return;
    }
    Found(reply.arguments().front().value<QDBusObjectPath>().path());
  });
}

void LoginSession::Found(const QString& path) {
  sessionPath_ = path;
  // The Lock signal is tied to this session's path. SendHint delivers a hint that was set before
  // the session was known.
  if (!lockSignal_.Connect(*bus_, kService, path, kSession, QStringLiteral("Lock")))
    Missing("session: the system bus refused the session's lock signal");
  SendHint();
  ReadType();
}

void LoginSession::ReadType() {
  QDBusMessage get = QDBusMessage::createMethodCall(
      kService, sessionPath_, QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("Get"));
  get << kSession << QStringLiteral("Type");
  Call(get, [this](const QDBusMessage& reply) {
    if (Failed(reply) || reply.arguments().isEmpty() || !reports_.sessionType) return;
    reports_.sessionType(
        reply.arguments().front().value<QDBusVariant>().variant().toString().toStdString());
  });
}

QString LoginSession::FindSessionNow(QDBusConnection& bus, std::string& why) const {
  // Short: a login manager that does not answer soon is as good as none for a lock.
  constexpr int kTimeoutMs = 3000;
  const char* id = std::getenv("XDG_SESSION_ID");
  if (id && *id) {
    QDBusMessage get = ManagerCall(QStringLiteral("GetSession"));
    get << QString::fromLocal8Bit(id);
    const QDBusMessage reply = bus.call(get, QDBus::Block, kTimeoutMs);
    if (!Failed(reply) && !reply.arguments().isEmpty())
      return reply.arguments().front().value<QDBusObjectPath>().path();
  }
  QDBusMessage get = ManagerCall(QStringLiteral("GetSessionByPID"));
  get << static_cast<uint>(getpid());
  const QDBusMessage reply = bus.call(get, QDBus::Block, kTimeoutMs);
  if (Failed(reply) || reply.arguments().isEmpty()) {
    why = "no login manager knows the program's session (" + Text(reply) + ")";
    return {};
  }
  return reply.arguments().front().value<QDBusObjectPath>().path();
}

bool LoginSession::LockSession(std::string& why) {
  // Uses the bus from Start when there is one, otherwise a fresh system bus connection, for a lock
  // requested before or without Start.
  QDBusConnection bus = bus_ ? *bus_ : QDBusConnection::systemBus();
  if (!bus.isConnected()) {
    why = "no system bus (" + bus.lastError().message().toStdString() + ")";
    return false;
  }
  // The return value only means the request was sent; a refusal from the manager is only logged
  // when its reply comes.
  const QString path = sessionPath_.isEmpty() ? FindSessionNow(bus, why) : sessionPath_;
  if (path.isEmpty()) return false;
  trace::Line("session lock-session %lld", trace::NowNs());
  QDBusMessage lock =
      QDBusMessage::createMethodCall(kService, path, kSession, QStringLiteral("Lock"));
  // Parented to calls_, which deletes it when still pending as this object goes.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(lock), &calls_);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &calls_, [this, watcher] {
    watcher->deleteLater();
    const QDBusMessage reply = watcher->reply();
    if (Failed(reply))
      log_.LogEvent("lock: the login manager did not lock the session (" + Text(reply) + ")");
  });
  return true;
}

void LoginSession::Hold() {
  wanted_ = true;
  TakeInhibitor();
}

void LoginSession::TakeInhibitor() {
  // At most one Inhibit call is outstanding, and only while the manager is present, a hold is
  // wanted and no descriptor is held.
  if (!present_ || !wanted_ || inhibitor_.valid() || inhibitAsked_) return;
  inhibitAsked_ = true;
  QDBusMessage inhibit = ManagerCall(QStringLiteral("Inhibit"));
  // The arguments are what, who, why and mode. In "delay" mode sleep waits until the descriptor is
  // closed or the manager's delay limit passes.
  inhibit << QStringLiteral("sleep") << QStringLiteral("Varnok")
          << QStringLiteral("Lock the screen before sleep") << QStringLiteral("delay");
  Call(inhibit, [this](const QDBusMessage& reply) {
    inhibitAsked_ = false;
    if (Failed(reply) || reply.arguments().isEmpty()) {
      Missing("session: sleep not held (" + Text(reply) + "); no lock before sleep");
      return;
    }
    const auto given = reply.arguments().front().value<QDBusUnixFileDescriptor>();
    // Our own copy, closed on exec: nothing the program starts (its crash watchdog
    // included) keeps the sleep held after the program is gone. The reply's copy goes
    // with the reply.
    UniqueFd fd(given.isValid() ? fcntl(given.fileDescriptor(), F_DUPFD_CLOEXEC, 3) : -1);
    if (!fd.valid()) {
      Missing("session: sleep not held (no descriptor in the reply)");
      return;
    }
    // Released while it was asked for: sleep goes on at once.
    if (!wanted_) return;
    inhibitor_ = std::move(fd);
    trace::Line("sleep inhibit %lld", trace::NowNs());
  });
}

void LoginSession::Release() {
  // Cleared before anything else, so an Inhibit reply still on its way closes its descriptor
  // instead of keeping it.
  wanted_ = false;
  if (!inhibitor_.valid()) return;
  inhibitor_ = UniqueFd();
  trace::Line("sleep go-on %lld", trace::NowNs());
}

void LoginSession::SetLockedHint(bool locked) {
  hint_ = locked;
  SendHint();
}

void LoginSession::SendHint() {
  // Nothing is sent until SetLockedHint has been called and a session path is known. A hint set
  // earlier is sent from Found.
  if (!hint_ || sessionPath_.isEmpty()) return;
  QDBusMessage set = QDBusMessage::createMethodCall(kService, sessionPath_, kSession,
                                                    QStringLiteral("SetLockedHint"));
  set << *hint_;
  trace::Line("session hint %s", *hint_ ? "locked" : "unlocked");
  Call(set, [this](const QDBusMessage& reply) {
    if (Failed(reply)) Missing("session: locked hint not set (" + Text(reply) + ")");
  });
}

}  // namespace varnok::platform
