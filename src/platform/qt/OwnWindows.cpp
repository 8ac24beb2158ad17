#include "platform/qt/OwnWindows.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace varnok::platform::own {

namespace {

constexpr const char* kRole = "varnokRole";

std::optional<WindowRole> RoleOf(const QWidget& w) {
  const QVariant role = w.property(kRole);
  if (!role.isValid()) return std::nullopt;
  return static_cast<WindowRole>(role.toInt());
}

}  // namespace

QWidget* Window(WindowHandle handle) {
  if (handle == 0) return nullptr;
  // Qt's own map of native windows: the guard asks ten times a second.
  QWidget* w = QWidget::find(static_cast<WId>(handle));
  return w && w->isWindow() ? w : nullptr;
}

bool IsUserWindow(const QWidget& w) {
  const Qt::WindowType type = w.windowType();
  // Qt's tray icon is a top-level window the panel embeds: no window a user works with.
  return w.isWindow() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
         !w.inherits("QSystemTrayIconSys");
}

void MarkRole(QWidget& w, WindowRole role) {
  w.setProperty(kRole, static_cast<int>(role));
}

bool IsCover(const QWidget& w) {
  return RoleOf(w) == WindowRole::LockCover;
}

bool OverLock(const QWidget& w) {
  if (!w.isWindow() || w.inherits("QSystemTrayIconSys")) return false;
  const std::optional<WindowRole> role = RoleOf(w);
  return !role || *role == WindowRole::OverLock;
}

QWidget* Cover() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (IsCover(*w)) return w;
  return nullptr;
}

QEvent::Type AboutToHide() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

void AnnounceHide(QWidget& w) {
  QEvent e(AboutToHide());
  QCoreApplication::sendEvent(&w, &e);
}

}  // namespace varnok::platform::own
