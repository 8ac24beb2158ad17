// A D-Bus signal handed to a function. QtDBus delivers signals only to slots, so this one
// small class goes through moc; the rest of the backend connects with lambdas.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace varnok::platform {

class DBusSignal : public QObject {
  Q_OBJECT

 public:
  explicit DBusSignal(std::function<void(const QDBusMessage&)> onSignal);
  ~DBusSignal() override;
  DBusSignal(const DBusSignal&) = delete;
  DBusSignal& operator=(const DBusSignal&) = delete;

  // Receives the signal NAME of INTERFACE at PATH from SERVICE (whoever owns that name
  // now or later) until `Disconnect`; a new call replaces the last one. False when the bus
  // refused the match.
  bool Connect(const QDBusConnection& bus, const QString& service, const QString& path,
               const QString& interface, const QString& name);
  void Disconnect();

 public Q_SLOTS:
  void Deliver(const QDBusMessage& message);

 private:
  struct Match {
    QDBusConnection bus;
    QString service, path, interface, name;
  };
  std::function<void(const QDBusMessage&)> onSignal_;
  std::optional<Match> match_;
};

}  // namespace varnok::platform
