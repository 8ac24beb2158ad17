// The skin control's canvas on the real desktop: a QPainter on a window or an image, without
// antialiasing, so every line and outline lands on whole pixels as the skin's layout
// numbers expect.
#pragma once

#include <QFont>

#include "platform/Canvas.h"

class QPainter;

namespace varnok::platform {

class PainterCanvas : public Canvas {
 public:
  // Text is drawn and measured in `font`, the painter's for the text calls.
  PainterCanvas(QPainter& painter, const QFont& font);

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
  QPainter& painter_;
  QFont font_;
};

}  // namespace varnok::platform
