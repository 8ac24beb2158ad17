#include "skin/CaptionButtons.h"

#include <initializer_list>

#include "skin/Gradients.h"
#include "skin/ThemeColors.h"
#include "skin/TitleBackground.h"
#include "skin/Trap.h"

namespace varnok::skin {

namespace {

// The hover face turns from its edge colour to white halfway down.
constexpr double kFaceRatio = 2.01;

// One stroke of a glyph, relative to the button's top-left corner: a line from (a, b) to
// (c, d) without its end point, or an outline at (a, b) c wide and d high.
struct GlyphStroke {
  bool outline;
  int a, b, c, d;
};
using Strokes = std::initializer_list<GlyphStroke>;

// A cross three pixels thick.
constexpr Strokes kCloseGlyph = {{false, 6, 5, 14, 13}, {false, 5, 5, 14, 14},
                                 {false, 5, 6, 13, 14}, {false, 5, 12, 13, 4},
                                 {false, 5, 13, 14, 4}, {false, 6, 13, 14, 5}};
// A window with a double top edge.
constexpr Strokes kMaximiseGlyph = {{false, 4, 5, 15, 5}, {true, 4, 6, 10, 8}};
// A window behind another.
constexpr Strokes kRestoreGlyph = {
    {false, 7, 5, 7, 8},     {false, 7, 5, 16, 5}, {false, 7, 4, 16, 4}, {false, 15, 4, 15, 11},
    {false, 15, 11, 11, 11}, {false, 3, 9, 11, 9}, {true, 3, 8, 8, 7}};
// A bar three pixels high.
constexpr Strokes kMinimiseGlyph = {
    {false, 5, 11, 14, 11}, {false, 5, 12, 14, 12}, {false, 5, 13, 14, 13}};

Strokes GlyphOf(const State& s, int16_t index) {
  switch (index) {
    case 0:
      return kCloseGlyph;
    case 1:
      return s.WindowState == 2 && !s.designMode ? kRestoreGlyph : kMaximiseGlyph;
    default:
      return kMinimiseGlyph;
  }
}

void Glyph(const State& s, platform::Canvas& dc, int16_t index, uint32_t color) {
  const CaptionButton& b = s.m_udtButtons.at(static_cast<size_t>(index));
  for (const GlyphStroke& g : GlyphOf(s, index)) {
    if (g.outline) {
      ApiRectangle(dc, b.Left + g.a, b.Top + g.b, g.c, g.d, color);
    } else {
      APILineEx(dc, b.Left + g.a, b.Top + g.b, b.Left + g.c, b.Top + g.d, color);
    }
  }
}

// The title background under a button where its hover or pressed face may lie: the face
// reaches one pixel right of and below the button.
void RepaintUnder(const State& s, platform::Canvas& dc, const CaptionButton& b) {
  ClippedCanvas clip(dc, b.Left, b.Top, b.Left + b.Width + 2, b.Top + b.Height + 2);
  PaintTitleBackground(s, clip, b.Left - 1, b.Width + 4, false);
}

}  // namespace

void DrawCaptionBtns(const State& s, const Surface& surface, int btnState, uint32_t color,
                     int16_t index) {
  Trap(surface.log, procedures::DrawCaptionBtns, [&] {
    platform::Canvas& dc = surface.dc;
    if (index == kAllButtons) {
      const uint32_t glyph = btnState == kCaptionBtnNormal && DarkTitle(s) ? s.m_lngTitleLight
                             : btnState == kCaptionBtnPressed              ? s.m_lngTitleDark
                                                                           : color;
      for (int16_t i = 0; i < 3; ++i)
        if (s.m_udtButtons[static_cast<size_t>(i)].Visible) Glyph(s, dc, i, glyph);
      return;
    }
    const CaptionButton& b = s.m_udtButtons.at(static_cast<size_t>(index));
    const uint32_t D = s.m_lngTitleDark;
    switch (btnState) {
      case kCaptionBtnNormal:
        RepaintUnder(s, dc, b);
        Glyph(s, dc, index, DarkTitle(s) ? s.m_lngTitleLight : color);
        break;
      case kCaptionBtnHover:
        DrawGradientInRectangle(dc, BlendColor(color, kWhite, kHalfAlpha), kWhite, b.Left + 1,
                                b.Top, b.Width, b.Height, kCylinderVertical, true, color,
                                kFaceRatio);
        Glyph(s, dc, index, color);
        break;
      case kCaptionBtnPressed:
        DrawGradientInRectangle(dc, BlendColor(D, kWhite, kHalfAlpha), kWhite, b.Left + 1,
                                b.Top + 1, b.Width, b.Height, kCylinderVertical, !DarkTitle(s),
                                BlendColor(D, kBlack, kHalfAlpha), kFaceRatio);
        Glyph(s, dc, index, D);
        break;
      default:
        break;
    }
  });
}

void PaintCaptionBtns(State& s, const Surface& surface, int16_t hot) {
  Trap(surface.log, procedures::PaintCaptionBtns, [&] {
    if (hot != kAllButtons) {
      for (int16_t i = 0; i < 3; ++i) {
        if (!s.m_udtButtons[static_cast<size_t>(i)].Visible) continue;
        DrawCaptionBtns(s, surface, i == hot ? kCaptionBtnHover : kCaptionBtnNormal,
                        s.m_lngTitleDark, i);
      }
      return;
    }
    DrawCaptionBtns(s, surface, kCaptionBtnNormal, s.m_lngTitleDark, kAllButtons);
    if (surface.defaultPointer) surface.defaultPointer();
    s.m_intHotButton = -1;
    s.m_intLastHotButton = -1;
  });
}

}  // namespace varnok::skin
