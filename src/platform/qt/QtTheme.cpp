#include "platform/qt/QtTheme.h"

#include <QApplication>
#include <QPalette>

#include <array>

namespace varnok::platform {

namespace {

struct PaletteColor {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
  bool known = true;
};

constexpr QPalette::ColorGroup A = QPalette::Active;
constexpr QPalette::ColorGroup I = QPalette::Inactive;
constexpr QPalette::ColorGroup D = QPalette::Disabled;

// By Windows' system colour index; see QtTheme.h.
constexpr std::array<PaletteColor, 31> kSystemColors{{
    {A, QPalette::Button},
    {A, QPalette::Dark},
    {A, QPalette::Highlight},
    {I, QPalette::Highlight},
    {A, QPalette::Window},
    {A, QPalette::Base},
    {A, QPalette::Shadow},
    {A, QPalette::WindowText},
    {A, QPalette::Text},
    {A, QPalette::HighlightedText},
    {A, QPalette::Window},
    {A, QPalette::Window},
    {A, QPalette::Mid},
    {A, QPalette::Highlight},
    {A, QPalette::HighlightedText},
    {A, QPalette::Button},
    {A, QPalette::Dark},
    {D, QPalette::Text},
    {A, QPalette::ButtonText},
    {I, QPalette::HighlightedText},
    {A, QPalette::Light},
    {A, QPalette::Shadow},
    {A, QPalette::Midlight},
    {A, QPalette::ToolTipText},
    {A, QPalette::ToolTipBase},
    {A, QPalette::NoRole, false},
    {A, QPalette::Link},
    {A, QPalette::Highlight},
    {I, QPalette::Highlight},
    {A, QPalette::Highlight},
    {A, QPalette::Window},
}};

}  // namespace

uint32_t FromQColor(const QColor& color) {
  return RGB(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
             static_cast<uint8_t>(color.blue()));
}

std::optional<QColor> SystemColor(uint32_t reference) {
  const uint32_t index = reference & ~kSystemColorFlag;
  if (index >= kSystemColors.size() || !kSystemColors[index].known) return std::nullopt;
  const PaletteColor& c = kSystemColors[index];
  return QApplication::palette().color(c.group, c.role);
}

std::optional<uint32_t> QtTheme::TranslateColor(uint32_t color) {
  if (!(color & kSystemColorFlag)) return color;
  const std::optional<QColor> system = SystemColor(color);
  if (!system) return std::nullopt;
  return FromQColor(*system);
}

}  // namespace varnok::platform
