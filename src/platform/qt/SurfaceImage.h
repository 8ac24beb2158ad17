// What a window with a drawn frame shows under its controls: an image the size of its client
// area that the logic draws on with a painter and that is put on the screen from there, so a
// repaint of the window never asks the logic to draw again.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSize>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Canvas.h"
#include "platform/qt/PainterCanvas.h"

namespace varnok::platform {

class SurfaceImage : public Canvas {
 public:
  // `name` names the window in trace lines; `fill` is the colour of a surface nothing has
  // filled yet.
  SurfaceImage(std::string name, QSize size, const QFont& font, uint32_t fill);
  ~SurfaceImage() override;
  SurfaceImage(const SurfaceImage&) = delete;
  SurfaceImage& operator=(const SurfaceImage&) = delete;

  // Keeps the top-left part; what is new takes the colour of the last fill of the whole
  // surface.
  void Resize(QSize size);
  QSize Size() const { return image_.size(); }
  // Ends the drawing so far: what was drawn is all in the image.
  void EndDrawing();
  const QImage& Image();

  void Line(int x1, int y1, int x2, int y2, uint32_t color) override;
  void Rectangle(int x, int y, int width, int height, uint32_t color) override;
  void SetPixel(int x, int y, uint32_t color) override;
  void FillRect(int x, int y, int width, int height, uint32_t color) override;
  void Text(std::string_view text, int left, int top, int right, int bottom,
            uint32_t color) override;
  int TextWidth(std::string_view text) override;
  int TextHeight(std::string_view text) override;
  void Icon(IconHandle icon, int x, int y, int size) override;

 private:
  // The painter on the image, begun at the first drawing after the last End.
  PainterCanvas& Painter();

  std::string name_;
  QImage image_;
  QFont font_;
  uint32_t fill_;
  std::optional<QPainter> painter_;
  std::optional<PainterCanvas> canvas_;  // drawn with painter_
  long long drawingSince_ = 0;           // VARNOK_TRACE: when the drawing began, ns
};

}  // namespace varnok::platform
