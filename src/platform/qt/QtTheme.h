// The desktop's look for the skin control, from the program's Qt palette (the one the
// desktop's Qt theme gives it). Qt always draws the windows with a style, so the program
// counts as themed; no Linux theme reports one of Windows' colour-scheme names, so there is
// never a scheme name.
//
// Windows' system colours come from these palette colours (active group unless said):
//   0 scroll bar: Button             16 button shadow: Dark
//   1 desktop: Dark                  17 grey text: Text, disabled group
//   2 active caption: Highlight      18 button text: ButtonText
//   3 inactive caption: Highlight,   19 inactive caption text: HighlightedText,
//     inactive group                    inactive group
//   4 menu: Window                   20 button highlight: Light
//   5 window: Base                   21 3D dark shadow: Shadow
//   6 window frame: Shadow           22 3D light: Midlight
//   7 menu text: WindowText          23 tool tip text: ToolTipText
//   8 window text: Text              24 tool tip background: ToolTipBase
//   9 caption text: HighlightedText  26 hot-tracked item: Link
//  10 active border: Window          27 active caption's gradient: Highlight
//  11 inactive border: Window        28 inactive caption's gradient: Highlight, inactive
//  12 application workspace: Mid    29 menu highlight: Highlight
//  13 highlight: Highlight           30 menu bar: Window
//  14 highlighted text: HighlightedText
//  15 button face: Button
// Index 25 and those above 30 name no colour, as on Windows.
#pragma once

#include <QColor>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Theme.h"

namespace varnok::platform {

// A Qt colour as the logic's 0x00BBGGRR.
uint32_t FromQColor(const QColor& color);

// The palette colour of a system colour reference (0x80000000 + index); nothing for an
// index that names none.
std::optional<QColor> SystemColor(uint32_t reference);

class QtTheme : public Theme {
 public:
  bool IsAppThemed() override { return true; }
  std::optional<std::string> ColorSchemeName(WindowHandle) override { return std::nullopt; }
  std::optional<uint32_t> TranslateColor(uint32_t color) override;
};

}  // namespace varnok::platform
