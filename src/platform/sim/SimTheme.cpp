#include "platform/sim/SimTheme.h"

#include <array>

#include "platform/sim/SimWorld.h"

namespace varnok::sim {

std::optional<uint32_t> ClassicSystemColor(uint32_t index) {
  using platform::RGB;
  // Windows' classic scheme, by index from COLOR_SCROLLBAR (0) to COLOR_MENUBAR (30); index
  // 25 is unused.
  static constexpr std::array<uint32_t, 31> kClassic = {
      RGB(212, 208, 200),  // 0 scroll bar
      RGB(58, 110, 165),   // 1 desktop background
      RGB(10, 36, 106),    // 2 active caption
      RGB(128, 128, 128),  // 3 inactive caption
      RGB(212, 208, 200),  // 4 menu
      RGB(255, 255, 255),  // 5 window
      RGB(0, 0, 0),        // 6 window frame
      RGB(0, 0, 0),        // 7 menu text
      RGB(0, 0, 0),        // 8 window text
      RGB(255, 255, 255),  // 9 caption text
      RGB(212, 208, 200),  // 10 active border
      RGB(212, 208, 200),  // 11 inactive border
      RGB(128, 128, 128),  // 12 application workspace
      RGB(10, 36, 106),    // 13 highlight
      RGB(255, 255, 255),  // 14 highlight text
      RGB(212, 208, 200),  // 15 button face
      RGB(128, 128, 128),  // 16 button shadow
      RGB(128, 128, 128),  // 17 grey text
      RGB(0, 0, 0),        // 18 button text
      RGB(212, 208, 200),  // 19 inactive caption text
      RGB(255, 255, 255),  // 20 button highlight
      RGB(64, 64, 64),     // 21 3-D dark shadow
      RGB(212, 208, 200),  // 22 3-D light
      RGB(0, 0, 0),        // 23 tool-tip text
      RGB(255, 255, 225),  // 24 tool-tip background
      0,                   // 25 unused
      RGB(0, 0, 128),      // 26 hot-tracked item
      RGB(166, 202, 240),  // 27 active caption gradient
      RGB(192, 192, 192),  // 28 inactive caption gradient
      RGB(49, 106, 197),   // 29 menu highlight
      RGB(212, 208, 200),  // 30 menu bar
  };
  if (index >= kClassic.size() || index == 25) return std::nullopt;
  return kClassic[index];
}

bool SimTheme::IsAppThemed() {
  return world_.themeName.has_value();
}

std::optional<std::string> SimTheme::ColorSchemeName(platform::WindowHandle) {
  return world_.themeName;
}

std::optional<uint32_t> SimTheme::TranslateColor(uint32_t color) {
  if (!(color & platform::kSystemColorFlag)) return color;
  return ClassicSystemColor(color & ~platform::kSystemColorFlag);
}

}  // namespace varnok::sim
