// The title bar's background in each of the six styles: bands of gradients across a range of
// columns, the same whether the whole bar, the part right of the icon or the place under one
// caption button is repainted.
#pragma once

#include <cstdint>

#include "platform/Canvas.h"
#include "skin/State.h"

namespace varnok::skin {

inline constexpr uint32_t kBlack = 0;
// Half of a colour and half of another: shades, embossing and soft edges.
inline constexpr uint8_t kHalfAlpha = 128;

// Styles 2 and 5 have a dark title: caption and glyphs stay light on it.
inline bool DarkTitle(const State& s) {
  return s.Style == 2 || s.Style == 5;
}

// The bands of s.Style over the columns x0 to x0 + width, m_lngTopHeight high. `border`
// outlines Style 0's band in the dark colour.
void PaintTitleBackground(const State& s, platform::Canvas& dc, int32_t x0, int32_t width,
                          bool border);

// A canvas that passes on only what falls inside [left, right) x [top, bottom): repaints the
// title background under one caption button and nowhere else. Horizontal and vertical lines,
// outlines and pixels are cut; a slanted line passes only when both its ends are inside.
class ClippedCanvas : public platform::Canvas {
 public:
  ClippedCanvas(platform::Canvas& dc, int left, int top, int right, int bottom)
      : dc_(dc), left_(left), top_(top), right_(right), bottom_(bottom) {}
  void Line(int x1, int y1, int x2, int y2, uint32_t color) override;
  void Rectangle(int x, int y, int width, int height, uint32_t color) override;
  void SetPixel(int x, int y, uint32_t color) override;
  void FillRect(int x, int y, int width, int height, uint32_t color) override;
  void Text(std::string_view text, int left, int top, int right, int bottom,
            uint32_t color) override;
  int TextWidth(std::string_view text) override { return dc_.TextWidth(text); }
  int TextHeight(std::string_view text) override { return dc_.TextHeight(text); }
  void Icon(platform::IconHandle icon, int x, int y, int size) override;

 private:
  bool Inside(int x, int y) const { return left_ <= x && x < right_ && top_ <= y && y < bottom_; }
  platform::Canvas& dc_;
  int left_, top_, right_, bottom_;
};

}  // namespace varnok::skin
