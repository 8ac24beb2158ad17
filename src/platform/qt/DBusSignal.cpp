/*
 * Forwards one D-Bus signal to a stored function. Connect records a match only once the bus
 * accepts it, Disconnect removes exactly that match, and the destructor disconnects.
 */
#include "platform/qt/DBusSignal.h"

#include <utility>

namespace varnok::platform {

DBusSignal::DBusSignal(std::function<void(const QDBusMessage&)> onSignal)
    : onSignal_(std::move(onSignal)) {}

DBusSignal::~DBusSignal() {
  Disconnect();
}

bool DBusSignal::Connect(const QDBusConnection& bus, const QString& service, const QString& path,
                         const QString& interface, const QString& name) {
  // The old match goes first, so a refused Connect leaves nothing connected.
  Disconnect();
  Match match{bus, service, path, interface, name};
  if (!match.bus.connect(service, path, interface, name, this, SLOT(Deliver(QDBusMessage))))
    return false;
  // Stored only on success, so Disconnect never removes a match the bus refused.
  match_ = std::move(match);
  return true;
}

void DBusSignal::Disconnect() {
  if (!match_) return;
  match_->bus.disconnect(match_->service, match_->path, match_->interface, match_->name, this,
                         SLOT(Deliver(QDBusMessage)));
  match_.reset();
}

void DBusSignal::Deliver(const QDBusMessage& message) {
  if (onSignal_) onSignal_(message);
}

}  // namespace varnok::platform
