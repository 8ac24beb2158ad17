/*
 * Draws the skin control's lines, outlines, pixels, fills, text and icons through a QPainter the
 * caller keeps, since only a reference is held. Lines leave out their end point, as Windows line
 * drawing does: straight ones go in one shortened drawLine call, slanted ones pixel by pixel. Text
 * is drawn and measured in the font given at construction, clipped to its box.
 */
#include "platform/qt/PainterCanvas.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRect>

#include <cstdlib>
#include <vector>

#include "platform/qt/ProgramIcon.h"
#include "platform/qt/QtText.h"

namespace varnok::platform {

namespace {

// The pixels of a line from (x1, y1) to (x2, y2) without its end point, as the Windows line
// drawing has them: Bresenham's steps from the start.
std::vector<QPoint> LinePixels(int x1, int y1, int x2, int y2) {
  std::vector<QPoint> points;
  // dy is negative so that one error sum weighs both axes. For (0,0) to (3,1): dx=3, dy=-1, error
  // starts at 2, and the pixels come out as (0,0), (1,0), (2,1), with (3,1) left out.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  int x = x1, y = y1;
  while (x != x2 || y != y2) {
    points.emplace_back(x, y);
    const int e2 = 2 * error;
    if (e2 >= dy) error += dy, x += sx;
    if (e2 <= dx) error += dx, y += sy;
  }
  return points;
}

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter, const QFont& font)
    : painter_(painter), font_(font) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
}

void PainterCanvas::Line(int x1, int y1, int x2, int y2, uint32_t color) {
  painter_.setPen(QPen(ToQColor(color), 0));
  // A line whose end is its start has no pixels once the end point is left out.
  if (x1 == x2 && y1 == y2) return;
  // The straight ones, which are nearly all of a title bar, in one call each.
  if (y1 == y2) {
    // The end is pulled one pixel back towards the start: x from 0 to 10 draws pixels 0 through 9.
    painter_.drawLine(x1, y1, x2 + (x1 < x2 ? -1 : 1), y1);
  } else if (x1 == x2) {
    painter_.drawLine(x1, y1, x1, y2 + (y1 < y2 ? -1 : 1));
  } else {
    const std::vector<QPoint> points = LinePixels(x1, y1, x2, y2);
    painter_.drawPoints(points.data(), static_cast<int>(points.size()));
  }
}

void PainterCanvas::Rectangle(int x, int y, int width, int height, uint32_t color) {
  // Each side starts where the last one ended, so every corner is drawn and the outline covers
  // width+1 by height+1 pixels.
  Line(x, y, x + width, y, color);
  Line(x + width, y, x + width, y + height, color);
  Line(x + width, y + height, x, y + height, color);
  Line(x, y + height, x, y, color);
}

void PainterCanvas::SetPixel(int x, int y, uint32_t color) {
  painter_.setPen(QPen(ToQColor(color), 0));
  painter_.drawPoint(x, y);
}

void PainterCanvas::FillRect(int x, int y, int width, int height, uint32_t color) {
  painter_.fillRect(x, y, width, height, ToQColor(color));
}

void PainterCanvas::Text(std::string_view text, int left, int top, int right, int bottom,
                         uint32_t color) {
  // An empty or inverted box draws nothing.
  if (right <= left || bottom <= top) return;
  painter_.setFont(font_);
  painter_.setPen(ToQColor(color));
  const QRect rect(left, top, right - left, bottom - top);
  // restore undoes only the clip; the font and pen set above stay on the painter.
  painter_.save();
  painter_.setClipRect(rect);
  painter_.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ToQ(text));
  painter_.restore();
}

int PainterCanvas::TextWidth(std::string_view text) {
  return QFontMetrics(font_).horizontalAdvance(ToQ(text));
}

int PainterCanvas::TextHeight(std::string_view text) {
  (void)text;  // one line of the font, whatever its characters
  return QFontMetrics(font_).height();
}

void PainterCanvas::Icon(IconHandle icon, int x, int y, int size) {
  const QIcon picture = icons::FromHandle(icon);
  // Any handle but the program's gives a null icon, which draws nothing, as does a size of zero or
  // less.
  if (picture.isNull() || size <= 0) return;
  picture.paint(&painter_, QRect(x, y, size, size));
}

}  // namespace varnok::platform
