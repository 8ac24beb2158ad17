#include "platform/qt/LayeredWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include "platform/qt/X11.h"

namespace varnok::platform::layered {

namespace {

constexpr const char* kName = "varnokLayered";

class Layer : public QObject {
 public:
  Layer(QWidget& w, uint8_t alpha) : QObject(&w), widget_(w), alpha_(alpha) {
    setObjectName(kName);
  }
  void SetAlpha(uint8_t alpha) {
    alpha_ = alpha;
    if (widget_.isVisible()) Apply(false);
  }
  void SetGeometry(const QRect& area) {
    if (snapshot_ != XCB_NONE) Snap(area);
    widget_.setGeometry(ToLogical(area));
  }
  void Showing() { Apply(true); }
  void CompositorChanged() {
    if (!widget_.isVisible()) return;
    if (x11::SelectionOwned("_NET_WM_CM_S0")) {
      // The compositor draws the window at its opacity, whatever its background.
      widget_.setWindowOpacity(alpha_ / 255.0);
      return;
    }
    widget_.setWindowOpacity(1.0);
    if (snapshot_ == XCB_NONE) return Apply(true);
    // Nothing of what the compositor showed is left on the screen to copy: the copy made at
    // the lock is the background again, drawn now, and Qt paints nothing over it.
    widget_.setUpdatesEnabled(false);
    SetBackground(snapshot_);
    if (xcb_connection_t* c = x11::Connection()) {
      xcb_clear_area(c, 0, static_cast<xcb_window_t>(widget_.winId()), 0, 0, 0, 0);
      xcb_flush(c);
    }
  }
  void Hidden() { DropSnapshot(); }
  void Remade() {
    if (snapshot_ != XCB_NONE) SetBackground(snapshot_);
    if (!x11::SelectionOwned("_NET_WM_CM_S0")) {
      if (snapshot_ == XCB_NONE) Apply(true);
      return;
    }
    // Qt set the opacity on the old window and takes it for still set.
    xcb_connection_t* c = x11::Connection();
    if (!c) return;
    const auto opacity = static_cast<uint32_t>(alpha_ / 255.0 * 0xFFFFFFFFu);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(widget_.winId()),
                        x11::Atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL, 32, 1, &opacity);
    xcb_flush(c);
  }

 protected:
  // The native window's first expose once it is mapped.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Expose && copyDue_) {
      // Mapped, and the lock's grabs are already asked for: the copy is off their path.
      copyDue_ = false;
      Snap(ToDevice(widget_.geometry()));
    }
    return false;
  }

 private:
  // Without a compositor the window maps with no background at all: the X server leaves
  // the screen's pixels where they are, so it covers the screen showing the desktop at once,
  // with nothing copied. Qt paints nothing into it. Once it is up (its first expose), those
  // pixels become its background, which the server paints back wherever a window above it
  // (the logon dialog) moves or goes.
  void Apply(bool showing) {
    const double opacity = alpha_ / 255.0;
    if (x11::SelectionOwned("_NET_WM_CM_S0")) {
      widget_.setWindowOpacity(opacity);
      // The compositor's picture of the desktop is copied all the same: should it end while
      // the window is shown, that copy is the look without it (CompositorChanged).
      if (showing && snapshot_ == XCB_NONE) CopyAtFirstExpose();
      return;
    }
    widget_.setWindowOpacity(1.0);
    if (!showing || snapshot_ != XCB_NONE) return;
    SetBackground(XCB_BACK_PIXMAP_NONE);
    widget_.setUpdatesEnabled(false);
    CopyAtFirstExpose();
  }

  void CopyAtFirstExpose() {
    if (QWindow* window = widget_.windowHandle()) {
      window->removeEventFilter(this);
      window->installEventFilter(this);
      copyDue_ = true;
    }
  }

  void SetBackground(xcb_pixmap_t pixmap) {
    xcb_connection_t* c = x11::Connection();
    if (!c) return;
    xcb_change_window_attributes(c, static_cast<xcb_window_t>(widget_.winId()), XCB_CW_BACK_PIXMAP,
                                 &pixmap);
    xcb_flush(c);
  }

  // A copy of `area` of the screen, the window's own pixels included, becomes the
  // background; where the old copy lies within it, that is copied instead (so none of the
  // program's windows above it gets into the picture).
  void Snap(const QRect& area) {
    xcb_connection_t* c = x11::Connection();
    if (!c || area.isEmpty()) return;
    const auto window = static_cast<xcb_window_t>(widget_.winId());
    const xcb_window_t root = x11::Root();
    // A copy of the root's pixels only fits a window of the root's depth.
    const uint8_t depth = x11::Depth(root);
    if (depth == 0 || x11::Depth(window) != depth) return;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, depth, pixmap, window, area.width(), area.height());
    const xcb_gcontext_t gc = xcb_generate_id(c);
    // With the windows on the root, not just the root's own background.
    const uint32_t mode = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    xcb_create_gc(c, gc, pixmap, XCB_GC_SUBWINDOW_MODE, &mode);
    xcb_copy_area(c, root, pixmap, gc, area.x(), area.y(), 0, 0, area.width(), area.height());
    if (snapshot_ != XCB_NONE) {
      xcb_copy_area(c, snapshot_, pixmap, gc, 0, 0, snapArea_.x() - area.x(),
                    snapArea_.y() - area.y(), snapArea_.width(), snapArea_.height());
      xcb_free_pixmap(c, snapshot_);
    }
    xcb_free_gc(c, gc);
    SetBackground(pixmap);
    snapshot_ = pixmap;
    snapArea_ = area;
  }

  void DropSnapshot() {
    copyDue_ = false;
    if (QWindow* window = widget_.windowHandle()) window->removeEventFilter(this);
    widget_.setUpdatesEnabled(true);
    if (snapshot_ == XCB_NONE) return;
    // The picture of a whole screen is not kept while nobody sees it.
    SetBackground(XCB_BACK_PIXMAP_NONE);
    if (xcb_connection_t* c = x11::Connection()) {
      xcb_free_pixmap(c, snapshot_);
      xcb_flush(c);
    }
    snapshot_ = XCB_NONE;
  }

  QWidget& widget_;
  uint8_t alpha_;
  bool copyDue_ = false;              // mapped without a background, copied at the first expose
  xcb_pixmap_t snapshot_ = XCB_NONE;  // the window's background, kept for the next copy
  QRect snapArea_;                    // where on the screen it was copied from
};

Layer* Find(QWidget& w) {
  // Layer has no meta-object of its own: found by its name, which only it carries.
  return static_cast<Layer*>(w.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
}

qreal Ratio() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->devicePixelRatio() : 1.0;
}

}  // namespace

void SetAlpha(QWidget& w, uint8_t alpha) {
  if (Layer* layer = Find(w))
    layer->SetAlpha(alpha);
  else
    (new Layer(w, alpha))->SetAlpha(alpha);
}

void Showing(QWidget& w) {
  if (Layer* layer = Find(w)) layer->Showing();
}

void Hidden(QWidget& w) {
  if (Layer* layer = Find(w)) layer->Hidden();
}

void CompositorChanged(QWidget& w) {
  if (Layer* layer = Find(w)) layer->CompositorChanged();
}

void Remade(QWidget& w) {
  if (Layer* layer = Find(w)) layer->Remade();
}

void SetGeometry(QWidget& w, const QRect& area) {
  if (Layer* layer = Find(w))
    layer->SetGeometry(area);
  else
    w.setGeometry(ToLogical(area));
}

QRect ToDevice(const QRect& logical) {
  const qreal ratio = Ratio();
  return {QPoint(qRound(logical.x() * ratio), qRound(logical.y() * ratio)),
          QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio))};
}

QRect ToLogical(const QRect& device) {
  const qreal ratio = Ratio();
  return {QPoint(qRound(device.x() / ratio), qRound(device.y() / ratio)),
          QSize(qRound(device.width() / ratio), qRound(device.height() / ratio))};
}

}  // namespace varnok::platform::layered
