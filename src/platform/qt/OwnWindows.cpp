#include "platform/qt/OwnWindows.h"

#include <QApplication>
#include <QWidget>

#include "platform/qt/CrashWatchdog.h"

namespace varnok::platform::own {

namespace {
constexpr const char* kCover = "varnokCover";
}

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

void MarkCover(QWidget& w) {
  w.setProperty(kCover, true);
  // Owned by the cover (a Qt child), it lives and goes with it.
  new CrashWatchdog(w);
}

bool IsCover(const QWidget& w) {
  return w.property(kCover).toBool();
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
