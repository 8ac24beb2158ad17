#include "platform/qt/LayeredWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "platform/qt/X11.h"

namespace varnok::platform::layered {

namespace {

constexpr const char* kName = "varnokLayered";

class Layer : public QObject {
 public:
  Layer(QWidget& w, uint8_t alpha) : QObject(&w), widget_(w), alpha_(alpha) {
    setObjectName(kName);
    w.installEventFilter(this);
  }
  void SetAlpha(uint8_t alpha) {
    alpha_ = alpha;
    if (widget_.isVisible()) Apply(false);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Qt sends Show before it maps the window, so the snapshot does not contain it.
    if (event->type() == QEvent::Show) Apply(true);
    if (event->type() == QEvent::Hide) DropSnapshot();
    return false;
  }

 private:
  void Apply(bool mayTakeSnapshot) {
    const double opacity = alpha_ / 255.0;
    if (x11::SelectionOwned("_NET_WM_CM_S0")) {
      DropSnapshot();
      widget_.setWindowOpacity(opacity);
      return;
    }
    widget_.setWindowOpacity(1.0);
    if (!mayTakeSnapshot || snapshot_) return;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QPixmap desktop = screen->grabWindow(0);
    if (desktop.isNull()) return;
    QPainter painter(&desktop);
    QColor tint = widget_.palette().color(QPalette::Window);
    tint.setAlpha(alpha_);
    painter.fillRect(desktop.rect(), tint);
    painter.end();
    original_ = widget_.palette();
    QPalette palette = original_;
    // The brush is laid from the window's origin, which is the screen's for a window
    // that covers it.
    palette.setBrush(QPalette::Window, QBrush(desktop));
    widget_.setPalette(palette);
    widget_.setAutoFillBackground(true);
    snapshot_ = true;
  }

  void DropSnapshot() {
    if (!snapshot_) return;
    // The picture of a whole screen is not kept while nobody sees it.
    widget_.setPalette(original_);
    snapshot_ = false;
  }

  QWidget& widget_;
  uint8_t alpha_;
  bool snapshot_ = false;
  QPalette original_;
};

}  // namespace

void SetAlpha(QWidget& w, uint8_t alpha) {
  // Layer has no meta-object of its own: found by its name, which only it carries.
  if (auto* layer = w.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly))
    static_cast<Layer*>(layer)->SetAlpha(alpha);
  else
    (new Layer(w, alpha))->SetAlpha(alpha);
}

}  // namespace varnok::platform::layered
