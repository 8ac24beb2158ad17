#include "platform/qt/SurfaceWidget.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QWindow>

#include <algorithm>

#include "platform/Keys.h"
#include "platform/Messages.h"
#include "platform/qt/HandCursor.h"
#include "platform/qt/MouseKeys.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtTheme.h"
#include "platform/qt/Trace.h"
#include "platform/qt/X11.h"

namespace varnok::platform {

namespace {

constexpr intptr_t HTCLIENT = 1;
// _NET_WM_MOVERESIZE's direction for a move with the pointer.
constexpr uint32_t kMoveResizeMove = 8;

QFont BoldFont(const QWidget& w) {
  QFont font = w.font();
  font.setBold(true);
  return font;
}

uint32_t ButtonFace(const QWidget& w) {
  return FromQColor(w.palette().color(QPalette::Button));
}

// Whether the window manager moves windows on request (_NET_WM_MOVERESIZE).
bool WindowManagerMoves() {
  const xcb_atom_t request = x11::Atom("_NET_WM_MOVERESIZE");
  const auto supported = x11::Property32(x11::Root(), x11::Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM);
  return request != XCB_NONE &&
         std::find(supported.begin(), supported.end(), request) != supported.end();
}

// Asks the window manager to move the window with the pointer while the left button is
// held. The pointer's implicit grab is let go first, or the window manager cannot take it.
// (Qt 6.4's startSystemMove does the same but gives the pointer's place in the window where
// the screen's is due, and the window jumps by its own position.)
void AskWindowManagerToMove(const QWidget& window) {
  xcb_connection_t* c = x11::Connection();
  const QPoint at = QCursor::pos();
  xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
  x11::SendToRoot(static_cast<xcb_window_t>(window.winId()), x11::Atom("_NET_WM_MOVERESIZE"),
                  {static_cast<uint32_t>(at.x()), static_cast<uint32_t>(at.y()), kMoveResizeMove,
                   1 /* left button */, 1 /* from an application */});
}

}  // namespace

SurfaceWidget::SurfaceWidget(QWidget& form, const std::string& name, WindowProcedures& procedures,
                             WindowHandle handle)
    : QWidget(&form),
      procedures_(procedures),
      handle_(handle),
      image_(name, form.size(), BoldFont(form), ButtonFace(form)) {
  setObjectName(QStringLiteral("surface"));
  setMouseTracking(true);  // moves without a button held are messages too
  // Every pixel comes from the image: nothing to clear first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setGeometry(form.rect());
  lower();  // under every control of the form
}

void SurfaceWidget::Fit() {
  const QWidget* form = parentWidget();
  image_.Resize(form->size());
  setGeometry(form->rect());
}

void SurfaceWidget::Show() {
  image_.EndDrawing();  // the drawing is over: times it when tracing
  update();
}

WindowHandle SurfaceWidget::FormHandle() const {
  return static_cast<WindowHandle>(window()->internalWinId());
}

void SurfaceWidget::SetPointer(MousePointer pointer) {
  switch (pointer) {
    case MousePointer::SizeNS:
      setCursor(Qt::SizeVerCursor);
      break;
    case MousePointer::SizeNWSE:
      setCursor(Qt::SizeFDiagCursor);
      break;
    case MousePointer::SizeWE:
      setCursor(Qt::SizeHorCursor);
      break;
    case MousePointer::Hand:
      setCursor(HandCursor());
      break;
    default:
      unsetCursor();
      break;
  }
}

void SurfaceWidget::SetToolTipText(const QString& text) {
  // Shown by Qt once the pointer rests, as a control's tool tip is; a tip already up follows
  // the new text at once.
  setToolTip(text);
  if (text.isEmpty())
    QToolTip::hideText();
  else if (QToolTip::isVisible() && QToolTip::text() != text)
    QToolTip::showText(QCursor::pos(), text, this);
}

void SurfaceWidget::StartMove() {
  const QWindow* native = window()->windowHandle();
  if (!native) return;
  // A window out of the window manager's hands, or a window manager that moves nothing on
  // request: the program follows the pointer itself.
  if (native->flags().testFlag(Qt::X11BypassWindowManagerHint) || !x11::Connection() ||
      !WindowManagerMoves()) {
    moveOffset_ = QCursor::pos() - window()->pos();
    return;
  }
  leftDown_ = false;  // the button's release is the window manager's
  AskWindowManagerToMove(*window());
}

void SurfaceWidget::paintEvent(QPaintEvent* event) {
  const long long start = trace::On() ? trace::NowNs() : 0;
  QPainter p(this);
  const QRect r = event->rect();
  p.drawImage(r, image_.Image(), r);
  p.end();
  if (trace::On())
    trace::Line("surface painted %dx%d %lld", r.width(), r.height(), trace::NowNs() - start);
}

void SurfaceWidget::SendMouse(uint32_t message, const QMouseEvent& event) {
  procedures_.Send(FormHandle(), WM_SETCURSOR, handle_,
                   MAKELPARAM(static_cast<int>(HTCLIENT), static_cast<int>(message)));
  const QPoint at = event.position().toPoint();
  Qt::MouseButtons buttons = event.buttons();
  if (!leftDown_) buttons &= ~Qt::MouseButtons(Qt::LeftButton);
  procedures_.Send(handle_, message, MouseKeys(buttons, event.modifiers()),
                   MAKELPARAM(at.x(), at.y()));
}

void SurfaceWidget::SendButton(const QMouseEvent& event, uint32_t left, uint32_t right) {
  if (event.button() == Qt::LeftButton)
    SendMouse(left, event);
  else if (event.button() == Qt::RightButton)
    SendMouse(right, event);
}

void SurfaceWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) leftDown_ = true;
  SendButton(*event, WM_LBUTTONDOWN, WM_RBUTTONDOWN);
}

void SurfaceWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) leftDown_ = false;
  // The end of a move the program made itself is the move's, as the window manager's is.
  if (moveOffset_ && event->button() == Qt::LeftButton) {
    moveOffset_.reset();
    return;
  }
  SendButton(*event, WM_LBUTTONUP, WM_RBUTTONUP);
}

void SurfaceWidget::mouseMoveEvent(QMouseEvent* event) {
  if (moveOffset_) {
    if (event->buttons() & Qt::LeftButton) {
      window()->move(event->globalPosition().toPoint() - *moveOffset_);
      return;
    }
    moveOffset_.reset();  // the button went up where the window did not see it
  }
  SendMouse(WM_MOUSEMOVE, *event);
}

void SurfaceWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) leftDown_ = true;
  SendButton(*event, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK);
}

void SurfaceWidget::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  if (!trackLeave_) return;
  trackLeave_ = false;
  procedures_.Send(handle_, WM_MOUSELEAVE, 0, 0);
}

}  // namespace varnok::platform
