// The desktop's look as the skin control asks for it: whether a visual theme is active, the
// name of its colour scheme, and the real colour of a system colour.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Forms.h"

namespace varnok::platform {

// A colour whose top bit is set names a system colour: 0x80000000 + the index.
inline constexpr uint32_t kSystemColorFlag = 0x80000000;
inline constexpr uint32_t COLOR_WINDOW = 5;
inline constexpr uint32_t COLOR_BTNFACE = 15;

class Theme {
 public:
  virtual ~Theme() = default;
  // True when the program's windows are drawn by a visual theme.
  virtual bool IsAppThemed() = 0;
  // The active theme's colour-scheme name for the window ("NormalColor", ...); nothing when
  // no theme applies to it.
  virtual std::optional<std::string> ColorSchemeName(WindowHandle window) = 0;
  // The RGB value of a colour: itself when the top bit is clear, the system colour's value
  // when it names one; nothing when it names no system colour.
  virtual std::optional<uint32_t> TranslateColor(uint32_t color) = 0;
};

}  // namespace varnok::platform
