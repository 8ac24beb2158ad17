/*
 * Computes the title bar heights, caption button positions and hits, the caption's rectangle and a
 * caption trimmed to fit, all from State and the numbers the caller passes.
 * CaptionBtnVisibilitySetup must run before the others, since they read Visible and
 * m_intLastButton; CaptionBtnPlace runs CaptionBtnTop and CaptionBtnSetup together.
 */
#include "skin/Layout.h"

#include "skin/ThemeColors.h"

#include <cmath>

namespace varnok::skin {

namespace {

// The button that ends the caption's space, when it is there.
const CaptionButton* LastButton(const State& s) {
  const CaptionButton& b = s.m_udtButtons.at(static_cast<size_t>(s.m_intLastButton));
  // With no visible button, m_intLastButton is 0 and the close button is hidden, so the result is
  // null.
  return b.Visible ? &b : nullptr;
}

// Where a UTF-8 character begins: never cut inside one.
bool StartsCharacter(char c) {
  // Continuation bytes have 10 in their top two bits; any other pattern starts a character.
  return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

}  // namespace

void TitleBarHeightSetup(State& s, double textHeightOfH) {
  // For example, a text height of 16 gives 26; with IconSize 16, the floor of 31 wins.
  s.m_lngTitleBarHeight = RoundHalfEven(textHeightOfH + 10);
  if (s.m_lngTitleBarHeight < s.IconSize + 15) s.m_lngTitleBarHeight = s.IconSize + 15;
  TopHeightSetup(s);
}

void TopHeightSetup(State& s) {
  s.m_lngTopHeight = s.m_lngTitleBarHeight + (s.Style == 1 ? 10 : 0);
}

void CaptionBtnVisibilitySetup(State& s) {
  s.m_udtButtons[0].Visible = s.CloseButton;
  s.m_udtButtons[1].Visible = s.MaxButton;
  s.m_udtButtons[2].Visible = s.MinButton;
  // With no button at all it names the close button, which then is not there.
  s.m_intLastButton = 0;
  // A later visible button overwrites an earlier one, so the highest index wins, and that is the
  // leftmost on screen.
  for (int16_t i = 0; i < 3; ++i)
    if (s.m_udtButtons[static_cast<size_t>(i)].Visible) s.m_intLastButton = i;
}

void CaptionBtnSetup(State& s, int32_t width) {
  int32_t k = 0;
  for (CaptionButton& b : s.m_udtButtons) {
    if (!b.Visible) continue;
    ++k;
    // For a width of 200 with all three shown, close is at 176, maximise at 155 and minimise at
    // 134; hiding maximise moves minimise to 155.
    b.Left = width - kCaptionBtnMargin - k * kCaptionBtnPitch;
    b.Width = kCaptionBtnSize;
    b.Height = kCaptionBtnSize;
  }
}

int32_t CaptionBtnTop(const State& s) {
  const CaptionButton* last = LastButton(s);
  const int32_t height = last ? last->Height : kCaptionBtnSize;
  // For example, with m_lngTopHeight 31 under Style 0, this is (31 - 18) / 2 = 6.5 before
  // rounding.
  return RoundHalfEven((s.m_lngTopHeight - height) / 2.0 + (s.Style == 1 ? 3 : 0));
}

void CaptionBtnPlace(State& s, int32_t width) {
  const int32_t top = CaptionBtnTop(s);
  CaptionBtnSetup(s, width);
  for (CaptionButton& b : s.m_udtButtons)
    if (b.Visible) b.Top = top;
}

int16_t HitTestCaptionBtns(const State& s, int32_t x, int32_t y) {
  for (int16_t i = 0; i < 3; ++i) {
    const CaptionButton& b = s.m_udtButtons[static_cast<size_t>(i)];
    // The bounds are strict, so a button's own edge pixels are not a hit.
    if (b.Visible && b.Left < x && x < b.Left + b.Width && b.Top < y && y < b.Top + b.Height)
      return i;
  }
  return -1;
}

CaptionLayout CaptionRect(const State& s, int32_t width, bool hasIcon) {
  const CaptionButton* last = LastButton(s);
  // Without a visible button, the caption may run to the control's width.
  const int32_t limit = last ? last->Left : width;
  CaptionLayout c;
  // Style 1 starts 7 pixels lower and ends 3 further down, below its band.
  c.rect = s.Style == 1 ? Rect{9, 11, limit - 12, s.m_lngTopHeight + 3}
                        : Rect{9, 4, limit - 12, s.m_lngTopHeight};
  c.width = c.rect.Right - c.rect.Left;
  if (hasIcon) {
    c.rect.Left += s.IconSize + 6;
    c.rect.Right += s.IconSize + 6;
    c.width -= s.IconSize;
  }
  return c;
}

std::string TrimWord(std::string_view text, int32_t width, const TextWidth& textWidth) {
  if (textWidth(text) <= width) return std::string(text);
  std::string cut(text);
  // The empty check ends the loop when even "..." alone is too wide.
  while (textWidth(cut + "...") > width && !cut.empty()) {
    // One character off the end.
    size_t end = cut.size() - 1;
    while (end > 0 && !StartsCharacter(cut[end])) --end;
    cut.resize(end);
  }
  // An empty cut means that not even one character with "..." fits.
  return cut.empty() ? std::string() : cut + "...";
}

}  // namespace varnok::skin
