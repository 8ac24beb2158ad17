// A surface the skin control draws its title bar and frame on, in pixels of the surface,
// colours 0x00BBGGRR. The real desktop draws with a painter on the window and into images
// for tests; the simulated desktop into an image it can write out.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Forms.h"

namespace varnok::platform {

class Canvas {
 public:
  virtual ~Canvas() = default;
  // A 1-pixel solid line from (x1, y1) to (x2, y2), the end point excluded.
  virtual void Line(int x1, int y1, int x2, int y2, uint32_t color) = 0;
  // A 1-pixel outline through (x, y), (x + width, y), (x + width, y + height),
  // (x, y + height) and back to (x, y).
  virtual void Rectangle(int x, int y, int width, int height, uint32_t color) = 0;
  virtual void SetPixel(int x, int y, uint32_t color) = 0;
  // Every pixel of [x, x + width) x [y, y + height).
  virtual void FillRect(int x, int y, int width, int height, uint32_t color) = 0;

  // Text in the canvas's font (the form's, bold): one line, vertically centred between top
  // and bottom, starting at left, clipped to the rectangle.
  virtual void Text(std::string_view text, int left, int top, int right, int bottom,
                    uint32_t color) = 0;
  virtual int TextWidth(std::string_view text) = 0;
  virtual int TextHeight(std::string_view text) = 0;

  // An icon of the program scaled to size x size, its top-left corner at (x, y).
  virtual void Icon(IconHandle icon, int x, int y, int size) = 0;
};

}  // namespace varnok::platform
