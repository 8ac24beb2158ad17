// The skin control's layout numbers: the title bar's height, where the caption buttons sit,
// which button a point is on, the caption's rectangle and the caption cut to its space.
// Pure: text sizes come from the caller, so the simulated fixed font and a real one serve.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "skin/State.h"

namespace varnok::skin {

// The width in pixels of a text (UTF-8) in the control's font.
using TextWidth = std::function<int32_t(std::string_view text)>;

// Caption buttons are 18 pixels square, 21 apart, the rightmost 3 pixels from the edge.
inline constexpr int32_t kCaptionBtnSize = 18;
inline constexpr int32_t kCaptionBtnPitch = 21;
inline constexpr int32_t kCaptionBtnMargin = 3;

struct Rect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const Rect&) const = default;
};

// Where the caption goes and the width it may take.
struct CaptionLayout {
  Rect rect;
  int32_t width = 0;
  bool operator==(const CaptionLayout&) const = default;
};

// m_lngTitleBarHeight from the height of "H" in the control's font, and m_lngTopHeight.
void TitleBarHeightSetup(State& s, double textHeightOfH);
// m_lngTopHeight: the title bar, 10 pixels taller with Style 1's band of dots.
void TopHeightSetup(State& s);

// Which caption buttons exist, and m_intLastButton, the leftmost of them.
void CaptionBtnVisibilitySetup(State& s);
// The visible buttons right-aligned in a control `width` pixels wide, close rightmost; a
// hidden button leaves no gap.
void CaptionBtnSetup(State& s, int32_t width);
// The buttons' top edge, centred in the title bar (3 lower under Style 1's band).
int32_t CaptionBtnTop(const State& s);
// Positions and top together, as each repaint of the title bar places them.
void CaptionBtnPlace(State& s, int32_t width);
// The visible button strictly containing the point, tried close, maximise, minimise; -1
// when none.
int16_t HitTestCaptionBtns(const State& s, int32_t x, int32_t y);

// The caption's rectangle and width: it ends 12 pixels left of the leftmost button, and
// moves right of the icon when the window has one.
CaptionLayout CaptionRect(const State& s, int32_t width, bool hasIcon);

// The text as it fits in `width`: whole, else cut character by character and ended by "...",
// else empty.
std::string TrimWord(std::string_view text, int32_t width, const TextWidth& textWidth);

}  // namespace varnok::skin
