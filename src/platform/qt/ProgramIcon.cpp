#include "platform/qt/ProgramIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <initializer_list>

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

QIcon Drawn(std::initializer_list<int> sides) {
  QIcon icon;
  for (int side : sides) icon.addPixmap(LogoPixmap(QSize(side, side), 1));
  return icon;
}

}  // namespace

QIcon Program() {
  // Drawn once: the tray asks for it at every add.
  static const QIcon icon = Drawn({16, 20, 22, 24, 32, 48, 64, 128, 256});
  return icon;
}

QIcon Window() {
  static const QIcon icon = Drawn({16, 32, 48});
  return icon;
}

QIcon FromHandle(IconHandle handle) {
  return handle == kProgram ? Program() : QIcon();
}

}  // namespace varnok::platform::icons
