#include "platform/qt/FormWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>

#include <xcb/xcb.h>

#include "platform/Keys.h"
#include "platform/Messages.h"
#include "platform/qt/MouseKeys.h"
#include "platform/qt/OwnWindows.h"
#include "platform/qt/SurfaceWidget.h"
#include "platform/qt/Trace.h"
#include "platform/qt/Twips.h"
#include "platform/qt/X11.h"

namespace varnok::platform {

namespace {

constexpr const char* kPointerControl = "varnokPointerControl";

int ShiftFlags(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? vbShiftMask : 0) | (m & Qt::ControlModifier ? vbCtrlMask : 0) |
         (m & Qt::AltModifier ? vbAltMask : 0);
}

int ButtonFlags(Qt::MouseButtons b) {
  return (b & Qt::LeftButton ? vbLeftButton : 0) | (b & Qt::RightButton ? vbRightButton : 0) |
         (b & Qt::MiddleButton ? vbMiddleButton : 0);
}

// The key's code as the logic knows it, from the unshifted keysym so that Shift+1 is
// still '1' (the shared map follows keyboard map changes). Without X (offscreen) Qt's own
// key code stands in.
uint32_t VirtualKey(KeySymbols& symbols, const QKeyEvent& e) {
  if (x11::Connection() && e.nativeScanCode() != 0)
    return symbols.VirtualKey(static_cast<xcb_keycode_t>(e.nativeScanCode()));
  const int k = e.key();
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
    return static_cast<uint32_t>(k);
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + static_cast<uint32_t>(k - Qt::Key_F1);
  if (k == Qt::Key_Escape) return VK_ESCAPE;
  if (k == Qt::Key_Return || k == Qt::Key_Enter) return VK_RETURN;
  return VK_UNMAPPED;
}

}  // namespace

FormWidget::FormWidget(FormEvents& events, WindowProcedures& procedures, KeySymbols& symbols)
    : events_(&events), procedures_(procedures), symbols_(symbols) {
  setMouseTracking(true);  // moves without a button held are events too
}

void FormWidget::FireLostFocus(const QString& id) {
  QMetaObject::invokeMethod(
      this, [this, id] { Fire([&](FormEvents& e) { e.Control_LostFocus(id.toStdString()); }); },
      Qt::QueuedConnection);
}

void FormWidget::WatchPointer(QWidget& control) {
  control.setProperty(kPointerControl, true);
  control.setMouseTracking(true);
  control.installEventFilter(this);
}

void FormWidget::setVisible(bool visible) {
  if (!visible && isVisible()) own::AnnounceHide(*this);
  if (visible && !isVisible() && beforeShow) beforeShow();
  QWidget::setVisible(visible);
}

bool FormWidget::PointerEvent(const QWidget& control, QEvent& event) {
  const std::string id = control.objectName().toStdString();
  switch (event.type()) {
    case QEvent::MouseMove: {
      const auto& e = static_cast<QMouseEvent&>(event);
      const double x = e.position().x() * twips::PerPixelX();
      const double y = e.position().y() * twips::PerPixelY();
      const int button = ButtonFlags(e.buttons());
      const int shift = ShiftFlags(e.modifiers());
      Fire([&](FormEvents& f) { f.Control_MouseMove(id, button, shift, x, y); });
      return true;
    }
    case QEvent::MouseButtonPress:
      clickTaken_ = false;
      return true;
    case QEvent::MouseButtonDblClick:
      clickTaken_ = true;
      return true;
    case QEvent::MouseButtonRelease: {
      // A click is a left press and release over the control.
      const auto& e = static_cast<QMouseEvent&>(event);
      const bool click = e.button() == Qt::LeftButton && !clickTaken_ &&
                         control.rect().contains(e.position().toPoint());
      clickTaken_ = false;
      if (click) Fire([&](FormEvents& f) { f.Control_Click(id); });
      return true;
    }
    default:
      return false;
  }
}

bool FormWidget::eventFilter(QObject* watched, QEvent* event) {
  // Every event of a control passes here, each typed key several times: the type comes
  // first, before the property looked up by name.
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusOut:
      break;
    default:
      return QWidget::eventFilter(watched, event);
  }
  if (watched->property(kPointerControl).toBool())
    return PointerEvent(*static_cast<QWidget*>(watched), *event);
  if (event->type() == QEvent::FocusOut) {
    // Focus leaving with the window (a message box, another program) or into a combo
    // box's open list is no focus loss of the control.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
        !QApplication::activePopupWidget())
      FireLostFocus(watched->objectName());
  }
  return QWidget::eventFilter(watched, event);
}

void FormWidget::closeEvent(QCloseEvent* event) {
  // The window never closes by itself: its procedure decides (the form's own asks the
  // logic), and the logic drops the form if it goes. The window manager's close (its
  // button, Alt+F4, the task list's) is first the system command, as on Windows; a close
  // the program posts is only the close.
  event->ignore();
  if (event->spontaneous()) procedures_.Send(Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  procedures_.Send(Handle(), WM_CLOSE, 0, 0);
}

void FormWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (surface_) surface_->Fit();  // before the logic hears of it, so it draws the new size
  if (trace::On())
    trace::Line("form resized %s %dx%d", qPrintable(objectName()), event->size().width(),
                event->size().height());
  procedures_.Send(Handle(), WM_SIZE, 0 /* SIZE_RESTORED */,
                   MAKELPARAM(event->size().width(), event->size().height()));
}

void FormWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  procedures_.Send(Handle(), WM_MOVE, 0, MAKELPARAM(event->pos().x(), event->pos().y()));
}

void FormWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  switch (event->type()) {
    case QEvent::ActivationChange:
      procedures_.Send(Handle(), WM_ACTIVATE, isActiveWindow() ? 1 /* WA_ACTIVE */ : 0, 0);
      break;
    case QEvent::ApplicationPaletteChange:
    case QEvent::ThemeChange:
      procedures_.Send(Handle(), WM_SYSCOLORCHANGE, 0, 0);
      break;
    default:
      break;
  }
}

void FormWidget::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  QPushButton* button = nullptr;
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier)
    button = defaultButton;
  else if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
    button = cancelButton;
  if (button && button->isVisible() && button->isEnabled()) {
    button->click();
    return;
  }
  // As on a form without key preview: keys reach the form only when none of its
  // controls has the focus.
  if (QWidget* focus = focusWidget(); focus && focus != this) {
    event->ignore();
    return;
  }
  const auto vk = static_cast<int>(VirtualKey(symbols_, *event));
  const int shift = ShiftFlags(event->modifiers());
  Fire([&](FormEvents& e) { e.Form_KeyDown(vk, shift); });
}

void FormWidget::mouseMoveEvent(QMouseEvent* event) {
  // Pixels of the client area, as the platform packs them; the form's own procedure turns
  // them into twips.
  const QPoint at = event->position().toPoint();
  procedures_.Send(Handle(), WM_MOUSEMOVE, MouseKeys(event->buttons(), event->modifiers()),
                   MAKELPARAM(at.x(), at.y()));
}

void FormWidget::mouseDoubleClickEvent(QMouseEvent*) {
  Fire([](FormEvents& e) { e.Form_DblClick(); });
}

bool FormWidget::nativeEvent(const QByteArray& eventType, void* message, qintptr*) {
  // The moment the window is on the screen, for the benchmarks.
  if (trace::On() && eventType == "xcb_generic_event_t" &&
      (static_cast<xcb_generic_event_t*>(message)->response_type & ~0x80) == XCB_MAP_NOTIFY)
    trace::Line("form mapped %s %lld", qPrintable(objectName()), trace::NowNs());
  return false;
}

}  // namespace varnok::platform
