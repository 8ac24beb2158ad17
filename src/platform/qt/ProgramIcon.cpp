#include "platform/qt/ProgramIcon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <map>
#include <vector>

namespace varnok::platform::icons {

namespace {

// The picture is designed on a 256 x 256 grid.
constexpr qreal kGrid = 256;

}  // namespace

void DrawLogo(QPainter& p, const QRectF& target) {
  const qreal side = std::min(target.width(), target.height());
  if (side <= 0) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(target.center().x() - side / 2, target.center().y() - side / 2);
  p.scale(side / kGrid, side / kGrid);

  // The shackle: a thick steel arch, its feet hidden in the body.
  QPainterPath shackle;
  shackle.moveTo(74, 128);
  shackle.lineTo(74, 86);
  shackle.arcTo(QRectF(74, 24, 108, 108), 180, -180);
  shackle.lineTo(182, 128);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0x3b, 0x47, 0x50), 30, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
  p.drawPath(shackle);
  p.setPen(QPen(QColor(0x9a, 0xa8, 0xb2), 14, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
  p.drawPath(shackle);

  // The body: gold, darker towards the bottom, with a dark rim that holds at 16 pixels.
  const QRectF body(34, 112, 188, 132);
  QLinearGradient gold(body.topLeft(), body.bottomLeft());
  gold.setColorAt(0, QColor(0xff, 0xc9, 0x3c));
  gold.setColorAt(1, QColor(0xd9, 0x8a, 0x00));
  p.setBrush(gold);
  p.setPen(QPen(QColor(0x7a, 0x4a, 0x00), 10));
  p.drawRoundedRect(body, 26, 26);

  // The USB plug on the body: the metal shell with its two holes, and its grip below.
  p.setPen(QPen(QColor(0x26, 0x32, 0x38), 8));
  p.setBrush(QColor(0xf4, 0xf6, 0xf8));
  p.drawRect(QRectF(90, 136, 76, 50));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x26, 0x32, 0x38));
  p.drawRect(QRectF(102, 154, 20, 10));
  p.drawRect(QRectF(134, 154, 20, 10));
  p.drawRoundedRect(QRectF(102, 186, 52, 40), 8, 8);
  p.restore();
}

QPixmap LogoPixmap(QSize size, qreal pixelRatio) {
  QPixmap pixmap(size * pixelRatio);
  pixmap.setDevicePixelRatio(pixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  DrawLogo(painter, QRectF(QPointF(0, 0), QSizeF(size)));
  return pixmap;
}

namespace {

// The picture at `side` pixels, drawn the first time that side is asked for and kept for the
// run: the window icon and the tray icon share theirs.
const QPixmap& Side(int side) {
  static std::map<int, QPixmap> drawn;
  auto it = drawn.find(side);
  if (it == drawn.end()) it = drawn.emplace(side, LogoPixmap(QSize(side, side), 1)).first;
  return it->second;
}

// The icon in a set of square sizes, each drawn only when it is first asked for: a title bar
// shows one of them, the tray another, and a window list three. It picks and scales as Qt's
// icon of ready pixmaps does (the smallest size at least as large, else the largest, scaled
// down smoothly), so it shows the very pictures that icon showed.
class LogoEngine : public QIconEngine {
 public:
  explicit LogoEngine(std::vector<int> sides) : sides_(std::move(sides)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const QPaintDevice* device = painter->device();
    const qreal ratio = device ? device->devicePixelRatio() : qGuiApp->devicePixelRatio();
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    // Disabled, active and selected looks are made by Qt's own engine from the pictures.
    if (mode != QIcon::Normal) return Drawn().pixmap(size, 1.0, mode, state);
    QPixmap picture = Side(BestSide(size));
    const QSize fitted = Fitted(picture.size(), size);
    if (picture.size() != fitted)
      picture = picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = BestSide(size);
    return Fitted(QSize(side, side), size);
  }

  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    QList<QSize> sizes;
    if (mode != QIcon::Normal || state != QIcon::Off) return sizes;
    for (int side : sides_) sizes.append(QSize(side, side));
    return sizes;
  }

  QIconEngine* clone() const override { return new LogoEngine(sides_); }
  QString key() const override { return QStringLiteral("varnok-logo"); }

 private:
  int BestSide(const QSize& size) const {
    const auto wanted = static_cast<qint64>(size.width()) * size.height();
    for (int side : sides_)
      if (static_cast<qint64>(side) * side >= wanted) return side;
    return sides_.back();
  }

  static QSize Fitted(QSize picture, const QSize& size) {
    if (picture.width() > size.width() || picture.height() > size.height())
      picture.scale(size, Qt::KeepAspectRatio);
    return picture;
  }

  QIcon Drawn() const {
    QIcon icon;
    for (int side : sides_) icon.addPixmap(Side(side));
    return icon;
  }

  std::vector<int> sides_;  // ascending
};

QIcon Lazy(std::vector<int> sides) {
  return QIcon(new LogoEngine(std::move(sides)));  // the icon owns its engine
}

}  // namespace

QIcon Program() {
  static const QIcon icon = Lazy({16, 20, 22, 24, 32, 48, 64, 128, 256});
  return icon;
}

QIcon Window() {
  static const QIcon icon = Lazy({16, 32, 48});
  return icon;
}

QIcon FromHandle(IconHandle handle) {
  return handle == kProgram ? Program() : QIcon();
}

}  // namespace varnok::platform::icons
