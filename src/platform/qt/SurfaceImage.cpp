/*
 * Keeps a QImage of the window's client area that the Canvas calls draw into through a QPainter
 * begun lazily by Painter() and ended by EndDrawing(). Image(), Resize() and the destructor end
 * the drawing first, so no painter stays open on an image being read, replaced or destroyed. fill_
 * follows the last whole-surface fill, so growing keeps the background.
 */
#include "platform/qt/SurfaceImage.h"

#include <QFontMetrics>

#include <utility>

#include "platform/qt/QtText.h"
#include "platform/qt/Trace.h"

namespace varnok::platform {

SurfaceImage::SurfaceImage(std::string name, QSize size, const QFont& font, uint32_t fill)
    : name_(std::move(name)),
      image_(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32),
      font_(font),
      fill_(fill) {
  image_.fill(ToQColor(fill_));
}

SurfaceImage::~SurfaceImage() {
  EndDrawing();
}

void SurfaceImage::Resize(QSize size) {
  size = size.expandedTo(QSize(1, 1));
  if (size == image_.size()) return;
  // The painter must end before image_ is replaced, or it would go on painting the old image.
  EndDrawing();
  QImage resized(size, QImage::Format_RGB32);
  resized.fill(ToQColor(fill_));
  QPainter p(&resized);
  // Old pixels go to the origin: growing 100x50 to 120x60 keeps that corner and the rest is fill_;
  // shrinking crops.
  p.drawImage(0, 0, image_);
  p.end();
  image_ = std::move(resized);
}

const QImage& SurfaceImage::Image() {
  EndDrawing();
  return image_;
}

PainterCanvas& SurfaceImage::Painter() {
  if (!canvas_) {
    if (trace::On()) drawingSince_ = trace::NowNs();
    painter_.emplace(&image_);
    // canvas_ is made on painter_, so painter_ is begun first and reset last.
    canvas_.emplace(*painter_, font_);
  }
  return *canvas_;
}

void SurfaceImage::EndDrawing() {
  if (!canvas_) return;
  canvas_.reset();
  painter_.reset();  // ends the painter: every pixel is in the image
  // The time the logic took to draw, from its first stroke to the moment it is shown.
  if (trace::On())
    trace::Line("surface drawn %s %dx%d %lld", name_.c_str(), image_.width(), image_.height(),
                trace::NowNs() - drawingSince_);
}

void SurfaceImage::Line(int x1, int y1, int x2, int y2, uint32_t color) {
  Painter().Line(x1, y1, x2, y2, color);
}

void SurfaceImage::Rectangle(int x, int y, int width, int height, uint32_t color) {
  Painter().Rectangle(x, y, width, height, color);
}

void SurfaceImage::SetPixel(int x, int y, uint32_t color) {
  Painter().SetPixel(x, y, color);
}

void SurfaceImage::FillRect(int x, int y, int width, int height, uint32_t color) {
  // A fill of the whole surface sets the colour a larger surface grows in.
  if (x <= 0 && y <= 0 && x + width >= image_.width() && y + height >= image_.height())
    fill_ = color;
  // fill_ is set before drawing; on a 200x100 surface FillRect(-5, 0, 210, 100, c) reaches every
  // edge and sets it, FillRect(0, 0, 199, 100, c) does not.
  Painter().FillRect(x, y, width, height, color);
}

void SurfaceImage::Text(std::string_view text, int left, int top, int right, int bottom,
                        uint32_t color) {
  Painter().Text(text, left, top, right, bottom, color);
}

// Measures need no painter.
int SurfaceImage::TextWidth(std::string_view text) {
  return QFontMetrics(font_).horizontalAdvance(ToQ(text));
}

int SurfaceImage::TextHeight(std::string_view) {
  // The text is ignored: the height is the font's line height for any string.
  return QFontMetrics(font_).height();
}

void SurfaceImage::Icon(IconHandle icon, int x, int y, int size) {
  Painter().Icon(icon, x, y, size);
}

}  // namespace varnok::platform
