#include "skin/TitleBackground.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "skin/Gradients.h"
#include "skin/ThemeColors.h"

namespace varnok::skin {

namespace {

// Most cylinders turn from dark to light a fifth of the way down.
constexpr double kCylinderRatio = 5.01;
// Turns at the far edge: nearly the whole band is one gradient.
constexpr double kFullRatio = 1.01;

void Cylinder(platform::Canvas& dc, uint32_t a, uint32_t b, int32_t x0, int32_t y, int32_t width,
              int32_t height, double ratio = kCylinderRatio, bool border = false,
              uint32_t borderColor = 0) {
  DrawGradientInRectangle(dc, a, b, x0, y, width, height, kCylinderVertical, border, borderColor,
                          ratio);
}

// Light at the top to dark toward the bottom.
void TopDown(platform::Canvas& dc, uint32_t dark, uint32_t light, int32_t x0, int32_t y,
             int32_t width, int32_t height) {
  DrawGradientInRectangle(dc, dark, light, x0, y, width, height, kGradientTopDown, false, 0,
                          kCylinderRatio);
}

// The cells a line along one axis covers from `start` toward `end` (excluded), cut to
// [lo, hi); nullopt when none is left. The result keeps the direction and excludes its end.
std::optional<std::pair<int, int>> ClipSpan(int start, int end, int lo, int hi) {
  if (start < end) {
    const int a = std::max(start, lo), b = std::min(end, hi);
    if (a < b) return std::pair{a, b};
  } else if (start > end) {
    const int a = std::min(start, hi - 1), b = std::max(end + 1, lo);
    if (a >= b) return std::pair{a, b - 1};
  }
  return std::nullopt;
}

}  // namespace

void PaintTitleBackground(const State& s, platform::Canvas& dc, int32_t x0, int32_t width,
                          bool border) {
  const uint32_t D = s.m_lngTitleDark, L = s.m_lngTitleLight;
  const int32_t T = s.m_lngTopHeight;
  switch (s.Style) {
    case 0:
      Cylinder(dc, D, L, x0, -1, width, T + 1, kCylinderRatio, border, D);
      break;
    case 1:  // a narrow band on top for the grip, the title below it
      Cylinder(dc, D, L, x0, -2, width, 10);
      Cylinder(dc, D, L, x0, 7, width, T - 7);
      break;
    case 2:
      TopDown(dc, D, L, x0, -2, width, 10);
      Cylinder(dc, D, D, x0, 7, width, T - 7);
      break;
    case 3:
      TopDown(dc, D, L, x0, -1, width, T + 1);
      break;
    case 4:
      Cylinder(dc, D, L, x0, -2, width, 7);
      Cylinder(dc, L, D, x0, 4, width, T - 4, kFullRatio);
      break;
    case 5: {
      // A glossy top band fading from the light colour toward a half-darkened dark one,
      // over a solid dark body. The highlights are our own choice: a gleam on the top row
      // and a soft seam between the two bands.
      const uint32_t mix = BlendColor(L, BlendColor(D, kBlack, kHalfAlpha), kHalfAlpha);
      Cylinder(dc, L, mix, x0, -2, width, 12, kFullRatio, true, D);
      Cylinder(dc, D, D, x0, 8, width, T - 8, 7.01);
      APILineEx(dc, x0, 0, x0 + width, 0, BlendColor(kWhite, L, kHalfAlpha));
      APILineEx(dc, x0, 9, x0 + width, 9, BlendColor(D, L, kHalfAlpha));
      break;
    }
    default:
      break;
  }
}

void ClippedCanvas::Line(int x1, int y1, int x2, int y2, uint32_t color) {
  if (y1 == y2) {
    if (y1 < top_ || y1 >= bottom_) return;
    if (auto span = ClipSpan(x1, x2, left_, right_))
      dc_.Line(span->first, y1, span->second, y2, color);
  } else if (x1 == x2) {
    if (x1 < left_ || x1 >= right_) return;
    if (auto span = ClipSpan(y1, y2, top_, bottom_))
      dc_.Line(x1, span->first, x2, span->second, color);
  } else if (Inside(x1, y1) && Inside(x2, y2)) {
    dc_.Line(x1, y1, x2, y2, color);
  }
}

void ClippedCanvas::Rectangle(int x, int y, int width, int height, uint32_t color) {
  if (Inside(x, y) && Inside(x + width, y + height)) {
    dc_.Rectangle(x, y, width, height, color);
    return;
  }
  // The four sides, each without its end point, cover the outline once.
  Line(x, y, x + width, y, color);
  Line(x + width, y, x + width, y + height, color);
  Line(x + width, y + height, x, y + height, color);
  Line(x, y + height, x, y, color);
}

void ClippedCanvas::SetPixel(int x, int y, uint32_t color) {
  if (Inside(x, y)) dc_.SetPixel(x, y, color);
}

void ClippedCanvas::FillRect(int x, int y, int width, int height, uint32_t color) {
  const int l = std::max(x, left_), t = std::max(y, top_);
  const int r = std::min(x + width, right_), b = std::min(y + height, bottom_);
  if (l < r && t < b) dc_.FillRect(l, t, r - l, b - t, color);
}

void ClippedCanvas::Text(std::string_view text, int left, int top, int right, int bottom,
                         uint32_t color) {
  dc_.Text(text, std::max(left, left_), std::max(top, top_), std::min(right, right_),
           std::min(bottom, bottom_), color);
}

void ClippedCanvas::Icon(platform::IconHandle icon, int x, int y, int size) {
  if (Inside(x, y) && Inside(x + size - 1, y + size - 1)) dc_.Icon(icon, x, y, size);
}

}  // namespace varnok::skin
