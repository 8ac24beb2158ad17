/*
 * Draws the title bar's lines, outlines and gradients, each inside Named with its procedure's
 * name. GradientLines does the work: it steps each colour channel evenly over n lines and rounds
 * half to even. DrawGradientInRectangle picks a direction or a cylinder and may outline the
 * result, and DrawGradCilinder splits its extent into two GradientLines runs, toward the middle
 * colour and back.
 */
#include "skin/Gradients.h"

#include <cmath>

#include "skin/ThemeColors.h"
#include "skin/Trap.h"

namespace varnok::skin {

namespace {

// The cylinders cut their extents toward zero.
int Truncate(double value) {
  return static_cast<int>(std::trunc(value));
}

}  // namespace

void APILineEx(platform::Canvas& dc, int x1, int y1, int x2, int y2, uint32_t color) {
  Named(procedures::APILineEx, [&] { dc.Line(x1, y1, x2, y2, color); });
}

void ApiRectangle(platform::Canvas& dc, int x, int y, int width, int height, uint32_t color) {
  Named(procedures::ApiRectangle, [&] { dc.Rectangle(x, y, width, height, color); });
}

void GradientLines(platform::Canvas& dc, uint32_t colorStart, uint32_t colorEnd, int x, int y,
                   int p6, int p7, bool vertical) {
  const double red = Red(colorStart), green = Green(colorStart), blue = Blue(colorStart);
  const int n = vertical ? p7 : p6;
  const double stepRed = (static_cast<double>(Red(colorEnd)) - red) / n;
  const double stepGreen = (static_cast<double>(Green(colorEnd)) - green) / n;
  const double stepBlue = (static_cast<double>(Blue(colorEnd)) - blue) / n;
  for (int i = 1; i <= n - 1; ++i) {
    const uint32_t color =
        RGB(RoundHalfEven(red + i * stepRed), RoundHalfEven(green + i * stepGreen),
            RoundHalfEven(blue + i * stepBlue));
    if (vertical) {
      APILineEx(dc, x, y + i, p6, y + i, color);
    } else {
      APILineEx(dc, x + i, y, x + i, p7, color);
    }
  }
}

void DrawGradientInRectangle(platform::Canvas& dc, uint32_t colorA, uint32_t colorB, int x, int y,
                             int width, int height, int mode, bool border, uint32_t borderColor,
                             double ratio) {
  Named(procedures::DrawGradientInRectangle, [&] {
    switch (mode) {
      case kGradientTopDown:
        // Top-down passes the right edge x + width as p6 and the height as p7, and starts from
        // colour B.
        GradientLines(dc, colorB, colorA, x, y, x + width, height, true);
        break;
      case kGradientLeftRight:
        // Left-right passes the width as p6 and the bottom y + height as p7.
        GradientLines(dc, colorB, colorA, x, y, width, y + height, false);
        break;
      case kCylinderVertical:
        DrawGradCilinder(dc, colorA, colorB, x, y, width, height, true, ratio);
        break;
      case kCylinderHorizontal:
        DrawGradCilinder(dc, colorA, colorB, x, y, width, height, false, ratio);
        break;
      default:
        break;
    }
    // The outline is drawn last, covering the offset-0 line GradientLines leaves undrawn.
    if (border) ApiRectangle(dc, x, y, width, height, borderColor);
  });
}

void DrawGradCilinder(platform::Canvas& dc, uint32_t colorA, uint32_t colorB, int x, int y,
                      int width, int height, bool vertical, double ratio) {
  Named(procedures::DrawGradCilinder, [&] {
    // A ratio under 1 would make extent / ratio larger than the extent itself.
    if (ratio < 1) ratio = 1.01;
    if (vertical) {
      GradientLines(dc, colorA, colorB, x, y, x + width, Truncate(height / ratio), true);
      GradientLines(dc, colorB, colorA, x, Truncate(y + height / ratio - 1), x + width,
                    Truncate((ratio - 1) * height / ratio + 1), true);
    } else {
      GradientLines(dc, colorA, colorB, x, y, Truncate(width / ratio), y + height, false);
      GradientLines(dc, colorB, colorA, Truncate(x + width / ratio - 1), y,
                    Truncate((ratio - 1) * width / ratio + 1), y + height, false);
    }
  });
}

}  // namespace varnok::skin
