/*
 * Keeps the two grip strips' rectangles, colours and pointers, and paints and hit-tests them only
 * after Create and while they show. SetVisible tells whether the flag changed, so a caller can
 * repaint only then.
 */
#include "skin/Grips.h"

namespace varnok::skin {

void Grips::Create() {
  created_ = true;
  visible_ = true;
}

void Grips::Place(Grip grip, int left, int top, int width, int height) {
  GripStrip& strip = Strip(grip);
  strip.left = left;
  strip.top = top;
  strip.width = width;
  strip.height = height;
}

bool Grips::SetVisible(bool visible) {
  if (visible == visible_) return false;
  visible_ = visible;
  return true;
}

void Grips::Paint(platform::Canvas& canvas) const {
  if (!created_ || !visible_) return;
  for (const GripStrip& g : strips_) canvas.FillRect(g.left, g.top, g.width, g.height, g.color);
}

std::optional<Grip> Grips::At(int x, int y) const {
  if (!created_ || !visible_) return std::nullopt;
  // Right is tried first, so a point where both strips overlap counts as the right grip.
  if (Strip(Grip::Right).Contains(x, y)) return Grip::Right;
  if (Strip(Grip::Bottom).Contains(x, y)) return Grip::Bottom;
  return std::nullopt;
}

}  // namespace varnok::skin
