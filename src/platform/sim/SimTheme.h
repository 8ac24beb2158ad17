// The simulated desktop's look: a visual theme with the colour-scheme name the script last
// set (`theme "NAME"`); at start and after `theme none` no theme is active, as on a classic
// desktop. System colours have the values of Windows' classic scheme.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Theme.h"

namespace varnok::sim {

class SimWorld;

// The RGB value of system colour `index` (COLOR_BTNFACE ...) in Windows' classic scheme;
// nothing for an index Windows does not define.
std::optional<uint32_t> ClassicSystemColor(uint32_t index);

class SimTheme : public platform::Theme {
 public:
  explicit SimTheme(const SimWorld& world) : world_(world) {}
  bool IsAppThemed() override;
  std::optional<std::string> ColorSchemeName(platform::WindowHandle window) override;
  std::optional<uint32_t> TranslateColor(uint32_t color) override;

 private:
  const SimWorld& world_;
};

}  // namespace varnok::sim
