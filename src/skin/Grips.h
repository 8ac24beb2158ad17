// The two resize grips of a window that wears the skin control: strips of its drawn surface
// along the right and bottom edges, painted above the control's drawing, that take the mouse
// before the control does. Places are pixels of the surface.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/Canvas.h"
#include "platform/Forms.h"
#include "skin/Host.h"

namespace varnok::skin {

class Grips {
 public:
  // The grips exist, and show, from their creation on.
  void Create();
  void Place(Grip grip, int left, int top, int width, int height);
  void SetColor(Grip grip, uint32_t color) { Strip(grip).color = color; }
  // False when they already were so.
  bool SetVisible(bool visible);
  // Paints both when they exist and show; what lay under a hidden grip comes back with the
  // next drawing of the frame.
  void Paint(platform::Canvas& canvas) const;
  // The grip under a point, when they exist and show.
  std::optional<Grip> At(int x, int y) const;
  int Left(Grip grip) const { return Strip(grip).left; }
  int Top(Grip grip) const { return Strip(grip).top; }
  platform::MousePointer Pointer(Grip grip) const { return Strip(grip).pointer; }
  void SetPointer(Grip grip, platform::MousePointer pointer) { Strip(grip).pointer = pointer; }

 private:
  struct GripStrip {
    int left = 0, top = 0, width = 0, height = 0;
    uint32_t color = 0;
    platform::MousePointer pointer = platform::MousePointer::Default;
    bool Contains(int x, int y) const {
      return left <= x && x < left + width && top <= y && y < top + height;
    }
  };
  GripStrip& Strip(Grip grip) { return strips_[grip == Grip::Right ? 0 : 1]; }
  const GripStrip& Strip(Grip grip) const { return strips_[grip == Grip::Right ? 0 : 1]; }

  std::array<GripStrip, 2> strips_{};
  bool created_ = false;
  bool visible_ = false;
};

}  // namespace varnok::skin
