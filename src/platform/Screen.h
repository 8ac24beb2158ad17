// The screen: its size, its scale and the part of it windows may fill.
#pragma once

#include <optional>

namespace varnok::platform {

// A rectangle of the screen in pixels, right and bottom excluded.
struct RECT {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const RECT&) const = default;
};

class Screen {
 public:
  virtual ~Screen() = default;
  // The primary screen in twips, and the twips in one pixel.
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  virtual int TwipsPerPixelX() const = 0;
  virtual int TwipsPerPixelY() const = 0;
  // The part of the screen windows may fill (the screen less its panels), pixels; nothing
  // when the desktop does not say.
  virtual std::optional<RECT> GetWorkArea() = 0;
};

}  // namespace varnok::platform
