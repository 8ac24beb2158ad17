/*
 * Checks the skin's colour helpers: the scheme table that fills the dark and light theme colours,
 * how the desktop theme and the control's run or design mode choose the title colours, colour
 * blending and translation, half-to-even rounding, and the gradient and cylinder painters. The
 * painters are traced stroke by stroke on a RecordingCanvas. FakeTheme answers with whatever each
 * case sets, and L builds the line strokes that the canvas is expected to record.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "skin/Gradients.h"
#include "skin/ThemeColors.h"
#include "support/RecordingCanvas.h"

using namespace varnok;
using namespace varnok::skin;
using varnok::platform::Canvas;
using varnok::platform::Theme;
using varnok::platform::WindowHandle;

namespace {

// A desktop theme whose answers the test sets.
class FakeTheme : public Theme {
 public:
  bool themed = false;
  std::optional<std::string> scheme;
  bool IsAppThemed() override { return themed; }
  std::optional<std::string> ColorSchemeName(WindowHandle) override { return scheme; }
  // One flagged value maps to a fixed colour, any other value with the top bit set has no
  // translation, and plain colours come back unchanged.
  std::optional<uint32_t> TranslateColor(uint32_t color) override {
    if (color == 0x8000000F) return RGB(236, 233, 216);
    if (color & 0x80000000) return std::nullopt;
    return color;
  }
};

using fakes::RecordingCanvas;
using fakes::Stroke;
Stroke L(int x1, int y1, int x2, int y2, uint32_t color) {
  return {'L', x1, y1, x2, y2, color, {}};
}

// Scheme 0's pair, which unthemed, unnamed and unknown schemes all fall back to.
constexpr uint32_t kBlueDark = RGB(19, 97, 156), kBlueLight = RGB(221, 236, 254);

}  // namespace

TEST(SkinThemeColors, SchemeTable) {
  struct Case {
    int32_t scheme;
    uint32_t dark, light;
  } cases[] = {
      {0, kBlueDark, kBlueLight},
      {1, RGB(95, 95, 111), RGB(244, 244, 251)},
      {2, RGB(63, 93, 56), RGB(247, 249, 225)},
      {3, RGB(98, 107, 72), RGB(248, 248, 242)},
      {4, RGB(117, 91, 30), RGB(255, 239, 165)},
      {5, 0x404080, 0xC0E0FF},
      {6, 1, 2},  // schemes outside the table keep what was there
      {-1, 1, 2},
  };
  // Both fields start at 1 and 2, so a scheme outside the table is seen to leave them untouched.
  for (const auto& c : cases) {
    State state;
    state.m_lngThemeDark = 1;
    state.m_lngThemeLight = 2;
    SetDefaultThemeColor(state, c.scheme);
    EXPECT_EQ(state.m_lngThemeDark, c.dark) << "scheme " << c.scheme;
    EXPECT_EQ(state.m_lngThemeLight, c.light) << "scheme " << c.scheme;
  }
}

TEST(SkinThemeColors, DesktopSchemeFollowsTheTheme) {
  struct Case {
    bool themed;
    std::optional<std::string> scheme;
    std::string name;
    uint32_t dark, light;
  } cases[] = {
      {false, std::nullopt, "Classic", kBlueDark, kBlueLight},
      {false, "Metallic", "Metallic", kBlueDark, kBlueLight},  // unthemed app: scheme 0
      {true, "NormalColor", "NormalColor", kBlueDark, kBlueLight},
      {true, "Metallic", "Metallic", RGB(95, 95, 111), RGB(244, 244, 251)},
      {true, std::string("HomeStead\0junk", 14), "HomeStead", RGB(63, 93, 56), RGB(247, 249, 225)},
      // Another name (every Linux theme has one, or none) takes scheme 0, never the unset black.
      {true, "metallic", "metallic", kBlueDark, kBlueLight},
      {true, "Royale", "Royale", kBlueDark, kBlueLight},
      {true, std::nullopt, "Classic", kBlueDark, kBlueLight},
  };
  // The name is cut at its first null, so the 14-byte HomeStead string with trailing junk still
  // picks scheme 2, while the lowercase metallic matches nothing and falls back to scheme 0.
  for (const auto& c : cases) {
    FakeTheme theme;
    theme.themed = c.themed;
    theme.scheme = c.scheme;
    State state;
    // In design mode the title colours equal the scheme's pair, so each case reads the table
    // directly.
    state.designMode = true;
    SetThemeColor(state, theme, 7);
    EXPECT_EQ(state.m_strColorScheme, c.name);
    EXPECT_EQ(state.m_lngTitleDark, c.dark) << c.name;
    EXPECT_EQ(state.m_lngTitleLight, c.light) << c.name;
  }
}

TEST(SkinThemeColors, InactiveTitleIsLightenedInRunModeOnly) {
  FakeTheme theme;
  State state;
  state.ThemeColor = 0;
  // ThemeColor 0 with the default theme picks scheme 0, whose title pair is lightened while the
  // window is not active: red 19 becomes 79 and 221 becomes 230.
  SetThemeColor(state, theme, 7);  // run mode, before the first activation
  EXPECT_EQ(state.m_lngThemeDark, kBlueDark);
  EXPECT_EQ(state.m_lngTitleDark, RGB(79, 137, 181));
  EXPECT_EQ(state.m_lngTitleLight, RGB(230, 241, 254));

  // Once the window is active, the title takes the theme pair unchanged.
  state.m_blnActive = true;
  SetThemeColor(state, theme, 7);
  EXPECT_EQ(state.m_lngTitleDark, kBlueDark);
  EXPECT_EQ(state.m_lngTitleLight, kBlueLight);

  state.m_blnActive = false;
  state.designMode = true;
  // In design mode ThemeColor 5 gives its fixed pair with no lightening, even though the window is
  // inactive.
  state.ThemeColor = 5;
  SetThemeColor(state, theme, 7);
  EXPECT_EQ(state.m_lngTitleDark, 0x404080u);
  EXPECT_EQ(state.m_lngTitleLight, 0xC0E0FFu);
}

TEST(SkinThemeColors, BlendAndTranslate) {
  // The weight is the first colour's share out of 255: 255 returns the first colour and 0 returns
  // the second.
  EXPECT_EQ(BlendColor(RGB(10, 20, 30), RGB(200, 100, 0), 255), RGB(10, 20, 30));
  EXPECT_EQ(BlendColor(RGB(10, 20, 30), RGB(200, 100, 0), 0), RGB(200, 100, 0));
  // 127·255/255 + 128·128/255 = 191.25 and 128·1/255 = 0.5: rounded per channel.
  EXPECT_EQ(BlendColor(RGB(255, 1, 0), RGB(0, 0, 255), 128), RGB(128, 1, 127));

  FakeTheme theme;
  EXPECT_EQ(TranslateColor(theme, 0x8000000F), RGB(236, 233, 216));
  EXPECT_EQ(TranslateColor(theme, 0x123456), 0x123456u);
  // A colour with no translation comes back as kBadColor, with all 32 bits set.
  EXPECT_EQ(TranslateColor(theme, 0x800000FF), 0xFFFFFFFFu);
  EXPECT_EQ(kBadColor, static_cast<uint32_t>(-1));
}

TEST(SkinThemeColors, RoundingTakesHalvesToEven) {
  // Exact halves go to the even neighbour (0.5 to 0, 1.5 to 2, 2.5 to 2); anything above a half
  // rounds up.
  EXPECT_EQ(RoundHalfEven(0.5), 0);
  EXPECT_EQ(RoundHalfEven(1.5), 2);
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(2.51), 3);
}

TEST(SkinGradients, GradientLinesStopOneStepShortOfTheEnd) {
  // The colour at step i is a + (b − a)·i/extent: red climbs 40/4 = 10 per step, so x + 1 gets 10
  // and x + 3 gets 30, and neither step 0 nor step 4 is drawn.
  RecordingCanvas dc;
  // Horizontal, width 4: lines at x + 1..3 from y down to the bottom p7.
  GradientLines(dc, RGB(0, 0, 0), RGB(40, 80, 120), 10, 20, 4, 30, false);
  EXPECT_EQ(dc.strokes, (std::vector<Stroke>{L(11, 20, 11, 30, RGB(10, 20, 30)),
                                             L(12, 20, 12, 30, RGB(20, 40, 60)),
                                             L(13, 20, 13, 30, RGB(30, 60, 90))}));
  dc.strokes.clear();
  // Vertical, height 3, falling colours: lines at y + 1..2 from x to the right p6.
  GradientLines(dc, RGB(90, 60, 30), RGB(0, 0, 0), 5, 6, 50, 3, true);
  EXPECT_EQ(dc.strokes, (std::vector<Stroke>{L(5, 7, 50, 7, RGB(60, 40, 20)),
                                             L(5, 8, 50, 8, RGB(30, 20, 10))}));
}

TEST(SkinGradients, GradientLinesEdges) {
  RecordingCanvas dc;
  // Extents of 1, 0 or below leave no step between the ends, so nothing is drawn in either
  // direction.
  for (int extent : {1, 0, -3}) {
    GradientLines(dc, 0, 0xFFFFFF, 0, 0, extent, extent, false);
    GradientLines(dc, 0, 0xFFFFFF, 0, 0, extent, extent, true);
  }
  EXPECT_TRUE(dc.strokes.empty());
  // Halfway between 0 and 1 is 0, between 1 and 2 is 2.
  GradientLines(dc, RGB(0, 1, 0), RGB(1, 2, 0), 0, 0, 2, 9, false);
  // Step 1 of 2 is the exact middle: red 0.5 rounds to 0 and green 1.5 rounds to 2.
  EXPECT_EQ(dc.strokes, (std::vector<Stroke>{L(1, 0, 1, 9, RGB(0, 2, 0))}));
}

TEST(SkinGradients, RectangleModesAndBorder) {
  const uint32_t a = RGB(0, 0, 0), b = RGB(60, 60, 60);
  RecordingCanvas dc;
  // Mode 0 fills rows from b toward a (60 − 20 = 40 at y + 1), and the border rectangle is drawn
  // after the gradient in colour 0xFF.
  DrawGradientInRectangle(dc, a, b, 2, 3, 10, 3, 0, true, 0xFF, 2);
  EXPECT_EQ(dc.strokes, (std::vector<Stroke>{L(2, 4, 12, 4, RGB(40, 40, 40)),
                                             L(2, 5, 12, 5, RGB(20, 20, 20)),
                                             {'R', 2, 3, 10, 3, 0xFF, {}}}));
  dc.strokes.clear();
  // Mode 1 does the same with columns, and border false leaves out the rectangle.
  DrawGradientInRectangle(dc, a, b, 2, 3, 3, 10, 1, false, 0xFF, 2);
  EXPECT_EQ(dc.strokes, (std::vector<Stroke>{L(3, 3, 3, 13, RGB(40, 40, 40)),
                                             L(4, 3, 4, 13, RGB(20, 20, 20))}));
  // Modes 2 and 3 are the cylinders; any other mode draws only the border.
  RecordingCanvas cylinder, viaMode;
  DrawGradCilinder(cylinder, a, b, 0, 0, 8, 6, false, 2);
  // Mode 3 with a false flag records the very strokes the cylinder painter makes on its own.
  DrawGradientInRectangle(viaMode, a, b, 0, 0, 8, 6, 3, false, 0, 2);
  EXPECT_EQ(viaMode.strokes, cylinder.strokes);
  dc.strokes.clear();
  // Mode 4 is outside the painting modes, so only the border rectangle appears.
  DrawGradientInRectangle(dc, a, b, 0, 0, 8, 6, 4, true, 7, 2);
  EXPECT_EQ(dc.strokes, (std::vector<Stroke>{{'R', 0, 0, 8, 6, 7, {}}}));
}

TEST(SkinGradients, CylinderTurnsAtTheRatio) {
  const uint32_t a = RGB(0, 0, 0), b = RGB(60, 120, 240);
  RecordingCanvas dc;
  // Height 10, ratio 2: down to b over 5 lines (drawn at 1..4), back to a over 6 lines
  // starting on line 4, so line 4 is drawn by the first part only.
  DrawGradCilinder(dc, a, b, 0, 0, 20, 10, true, 2);
  EXPECT_EQ(dc.strokes, (std::vector<Stroke>{
                            L(0, 1, 20, 1, RGB(12, 24, 48)),
                            L(0, 2, 20, 2, RGB(24, 48, 96)),
                            L(0, 3, 20, 3, RGB(36, 72, 144)),
                            L(0, 4, 20, 4, RGB(48, 96, 192)),
                            L(0, 5, 20, 5, RGB(50, 100, 200)),
                            L(0, 6, 20, 6, RGB(40, 80, 160)),
                            L(0, 7, 20, 7, RGB(30, 60, 120)),
                            L(0, 8, 20, 8, RGB(20, 40, 80)),
                            L(0, 9, 20, 9, RGB(10, 20, 40)),
                        }));
  dc.strokes.clear();
  // Horizontal, width 7 at x = 1, ratio 3: 7/3 = 2.33 cuts to 2, the second part starts at
  // int(1 + 2.33 - 1) = 2 and spans int(2·7/3 + 1) = 5.
  DrawGradCilinder(dc, a, b, 1, 0, 7, 4, false, 3);
  EXPECT_EQ(dc.strokes, (std::vector<Stroke>{
                            L(2, 0, 2, 4, RGB(30, 60, 120)),
                            L(3, 0, 3, 4, RGB(48, 96, 192)),
                            L(4, 0, 4, 4, RGB(36, 72, 144)),
                            L(5, 0, 5, 4, RGB(24, 48, 96)),
                            L(6, 0, 6, 4, RGB(12, 24, 48)),
                        }));
}

TEST(SkinGradients, RatioBelowOneIsTakenAsOnePointZeroOne) {
  const uint32_t a = RGB(0, 0, 0), b = RGB(200, 200, 200);
  RecordingCanvas low, asIs;
  // A ratio of 0.5 is raised, and the strokes match those drawn with 1.01.
  DrawGradCilinder(low, a, b, 0, 0, 10, 100, true, 0.5);
  DrawGradCilinder(asIs, a, b, 0, 0, 10, 100, true, 1.01);
  EXPECT_EQ(low.strokes, asIs.strokes);
  // 100 / 1.01 = 99.01: the first part covers lines 1..98 toward b; the second part spans
  // int(0.99 + 1) = 1 line and draws nothing.
  ASSERT_EQ(low.strokes.size(), 98u);
  EXPECT_EQ(low.strokes.back(), L(0, 98, 10, 98, RGB(198, 198, 198)));
}
