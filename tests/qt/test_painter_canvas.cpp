// The real desktop's canvas lands lines and outlines on the pixels the skin expects: a line
// without its end point, an outline through both corners, whatever the direction.
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <set>
#include <utility>

#include "platform/qt/PainterCanvas.h"

using varnok::platform::PainterCanvas;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Draws with `draw` on a white 32 x 32 image and returns the pixels that changed.
template <class Draw>
Pixels Drawn(Draw draw) {
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PainterCanvas canvas(painter, QFont());
    draw(canvas);
  }
  Pixels out;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (image.pixelColor(x, y) != QColor(Qt::white)) out.insert({x, y});
  return out;
}

}  // namespace

TEST(PainterCanvas, LinesLeaveOutTheirEndPoint) {
  struct Case {
    const char* what;
    int x1, y1, x2, y2;
    Pixels pixels;
  } cases[] = {
      {"rightwards", 2, 3, 6, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
      {"leftwards", 6, 3, 2, 3, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
      {"downwards", 4, 1, 4, 4, {{4, 1}, {4, 2}, {4, 3}}},
      {"upwards", 4, 4, 4, 1, {{4, 4}, {4, 3}, {4, 2}}},
      {"diagonal", 5, 5, 9, 9, {{5, 5}, {6, 6}, {7, 7}, {8, 8}}},
      {"a point", 3, 3, 3, 3, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Drawn([&](PainterCanvas& dc) { dc.Line(c.x1, c.y1, c.x2, c.y2, 0x0000FF); }),
              c.pixels)
        << c.what;
}

TEST(PainterCanvas, OutlinesAndPixelsInTheirColour) {
  const Pixels outline = Drawn([](PainterCanvas& dc) { dc.Rectangle(1, 1, 3, 2, 0xFF0000); });
  EXPECT_EQ(
      outline,
      (Pixels{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}, {3, 3}, {2, 3}, {1, 3}, {1, 2}}));

  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    PainterCanvas(painter, QFont()).SetPixel(2, 1, 0x332211);  // 0x00BBGGRR
  }
  EXPECT_EQ(image.pixelColor(2, 1), QColor(0x11, 0x22, 0x33));
}
