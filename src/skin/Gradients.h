// The drawing primitives of the skin control's title bar: solid lines and outlines, and
// gradients drawn line by line between two colours (0x00BBGGRR) on a canvas.
#pragma once

#include <cstdint>

#include "platform/Canvas.h"

namespace varnok::skin {

// How DrawGradientInRectangle fills its rectangle.
inline constexpr int kGradientTopDown = 0;     // colour B at the top to A toward the bottom
inline constexpr int kGradientLeftRight = 1;   // colour B at the left to A toward the right
inline constexpr int kCylinderVertical = 2;    // A, B, A from top to bottom
inline constexpr int kCylinderHorizontal = 3;  // A, B, A from left to right

// A 1-pixel line from (x1, y1) to (x2, y2) without its end point.
void APILineEx(platform::Canvas& dc, int x1, int y1, int x2, int y2, uint32_t color);

// A 1-pixel outline through (x, y), (x + width, y), (x + width, y + height), (x, y + height).
void ApiRectangle(platform::Canvas& dc, int x, int y, int width, int height, uint32_t color);

// Lines at offsets 1 to n - 1 from (x, y), each one step further from colorStart toward
// colorEnd, where a step is 1/n of the way. Horizontal: n = p6 (a width), vertical lines
// from y down to p7 (a bottom). Vertical: n = p7 (a height), horizontal lines from x to p6
// (a right). Offset 0 is left to the background or a frame line.
void GradientLines(platform::Canvas& dc, uint32_t colorStart, uint32_t colorEnd, int x, int y,
                   int p6, int p7, bool vertical);

// Fills the rectangle in one of the four modes above, then outlines it in borderColor when
// border is set. ratio only matters to the cylinders.
void DrawGradientInRectangle(platform::Canvas& dc, uint32_t colorA, uint32_t colorB, int x, int y,
                             int width, int height, int mode, bool border, uint32_t borderColor,
                             double ratio);

// A gradient from colorA to colorB over the first 1/ratio of the extent and back to colorA
// over the rest. A ratio below 1 is taken as 1.01.
void DrawGradCilinder(platform::Canvas& dc, uint32_t colorA, uint32_t colorB, int x, int y,
                      int width, int height, bool vertical, double ratio);

}  // namespace varnok::skin
