#include "skin/TitleBar.h"

#include <string>

#include "skin/CaptionButtons.h"
#include "skin/Gradients.h"
#include "skin/Layout.h"
#include "skin/ThemeColors.h"
#include "skin/TitleBackground.h"
#include "skin/Trap.h"

namespace varnok::skin {

namespace {

// The shadow under the title bar, in pixels.
constexpr int32_t kShadowHeight = 8;
constexpr int32_t kShadowInset = 3;
// The grip's dots and the caption's and icon's left edge.
constexpr int32_t kGripDots = 9;
constexpr int32_t kGripPitch = 4;
constexpr int32_t kGripBand = 7;
constexpr int32_t kIconLeft = 9;

// The frame: two outer lines in the dark colour and an inner one blended half into the
// control's background (our choice), so that the frame eases into the client area. The
// title bar's lower corners get one darker pixel each where the frame meets the bar.
void DrawFrame(const State& s, const Surface& surface) {
  platform::Canvas& dc = surface.dc;
  const int32_t T = s.m_lngTopHeight, w = surface.width, h = surface.height;
  const uint32_t D = s.m_lngTitleDark;
  ApiRectangle(dc, 0, T + 1, w - 1, h - T - 2, D);
  ApiRectangle(dc, 1, T + 1, w - 3, h - T - 3, D);
  ApiRectangle(dc, 2, T + 1, w - 5, h - T - 4, BlendColor(D, surface.backColor, kHalfAlpha));
  const uint32_t corner = BlendColor(D, kBlack, kHalfAlpha);
  dc.SetPixel(0, T, corner);
  dc.SetPixel(w - 1, T, corner);
}

// The dark line along the bar's lower edge (between the corner pixels), and with the shadow
// a darker seam on the shadow's first row.
void DrawShadow(const State& s, const Surface& surface) {
  platform::Canvas& dc = surface.dc;
  const int32_t T = s.m_lngTopHeight, w = surface.width;
  const uint32_t D = s.m_lngTitleDark;
  if (s.TitleBarShadow) {
    DrawGradientInRectangle(dc, surface.backColor,
                            BlendColor(surface.backColor, kBlack, kHalfAlpha), kShadowInset, T,
                            w - 2 * kShadowInset, kShadowHeight, kGradientTopDown, false, 0, 0);
    APILineEx(dc, 1, T, w - 1, T, D);
    APILineEx(dc, kShadowInset, T + 1, w - kShadowInset, T + 1, BlendColor(D, kBlack, kHalfAlpha));
  } else if (s.Style != 0) {
    APILineEx(dc, 1, T, w - 1, T, D);
  }
}

void DrawCaption(State& s, const CaptionLayout& c, const Surface& surface,
                 std::string_view parentCaption) {
  if (!s.designMode && !parentCaption.empty() && parentCaption != s.m_strCaption)
    s.m_strCaption = std::string(parentCaption);
  if (s.m_strCaption.empty()) return;
  platform::Canvas& dc = surface.dc;
  std::string text;
  Trap(surface.log, procedures::TrimWord, [&] {
    text = TrimWord(s.m_strCaption, c.width, [&](std::string_view t) { return dc.TextWidth(t); });
  });
  if (text.empty()) return;
  const Rect& r = c.rect;
  dc.Text(text, r.Left, r.Top, r.Right, r.Bottom, s.m_lngTitleLight);
  // Dark over its light copy one pixel lower right: embossed. Dark titles keep it light.
  if (DarkTitle(s)) return;
  dc.Text(text, r.Left - 1, r.Top - 1, r.Right - 1, r.Bottom - 1,
          BlendColor(s.m_lngTitleDark, kBlack, kHalfAlpha));
}

}  // namespace

void DrawTitleBarInitial(State& s, TitleBarPaint& paint, const Surface& surface,
                         platform::IconHandle parentIcon) {
  Trap(surface.log, procedures::DrawTitleBarInitial, [&] {
    paint.m_picIcon = parentIcon;
    paint.m_lngRepaintLeft = parentIcon == 0 ? 0 : surface.width - 1;
    PaintTitleBackground(s, surface.dc, -1, paint.m_lngRepaintLeft + 2, s.Style == 0);
    if (parentIcon == 0) return;
    const int32_t y =
        RoundHalfEven((s.m_lngTopHeight - s.IconSize) / 2.0 + (s.Style == 1 ? 10 : 2));
    surface.dc.Icon(parentIcon, kIconLeft, y, s.IconSize);
  });
}

void DrawTitleBar(State& s, const TitleBarPaint& paint, const Surface& surface,
                  std::string_view parentCaption) {
  Trap(surface.log, procedures::DrawTitleBar, [&] {
    if (surface.width >= paint.m_lngRepaintLeft + 1) {
      PaintTitleBackground(s, surface.dc, paint.m_lngRepaintLeft,
                           surface.width + 1 - paint.m_lngRepaintLeft, false);
      TopHeightSetup(s);
    }
    if (s.Style == 1)
      PaintShpInBar(surface, s.m_lngTitleLight, BlendColor(s.m_lngTitleDark, kBlack, kHalfAlpha),
                    kGripBand);
    // The caption ends where the buttons stood before they are placed for this width.
    const CaptionLayout caption = CaptionRect(s, surface.width, paint.m_picIcon != 0);
    DrawFrame(s, surface);
    CaptionBtnPlace(s, surface.width);
    DrawShadow(s, surface);
    DrawCaption(s, caption, surface, parentCaption);
    PaintCaptionBtns(s, surface, kAllButtons);
  });
}

void PaintShpInBar(const Surface& surface, uint32_t light, uint32_t dark, int32_t bandHeight) {
  Trap(surface.log, procedures::PaintShpInBar, [&] {
    const int32_t x0 = RoundHalfEven((surface.width - 18 - 16) / 2.0);
    const int32_t y = RoundHalfEven((bandHeight - 2) / 2.0);
    for (int32_t i = 0; i < kGripDots; ++i) {
      ApiRectangle(surface.dc, x0 + kGripPitch * i + 1, y + 1, 1, 1, light);
      ApiRectangle(surface.dc, x0 + kGripPitch * i, y, 1, 1, dark);
    }
  });
}

}  // namespace varnok::skin
