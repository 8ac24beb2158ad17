// The skin control's layout numbers, with the simulated fixed font ("H" 13 pixels high,
// every character 7 pixels wide) and a taller one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/Layout.h"

namespace varnok::skin {
namespace {

// Font height passed to TitleBarHeightSetup; the cases with 21, 21.5, 22.5 and 24 stand for taller
// fonts.
constexpr double kSimulatedH = 13;

// Every character 7 pixels wide, counted in UTF-8 characters.
int32_t FixedWidth(std::string_view text) {
  int32_t n = 0;
  // Counts every byte that is not a UTF-8 continuation byte (top bits 10), so a three-byte
  // character such as "登" adds 7 once, not 21.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return 7 * n;
}

// Sets only the three button flags and derives visibility the way the control does, so each test
// starts from consistent buttons.
State Buttons(bool close, bool max, bool min) {
  State s;
  s.CloseButton = close;
  s.MaxButton = max;
  s.MinButton = min;
  CaptionBtnVisibilitySetup(s);
  return s;
}

// Expected title height is the larger of icon + 15 and font + 10, rounded half to even; Style 1
// adds 10 to the top height only. For example, font 21.5 gives 31.5, which rounds to 32.
TEST(SkinLayout, TitleBarHeight) {
  struct Case {
    double h;
    int16_t iconSize;
    int32_t style;
    int32_t title, top;
  };
  const Case cases[] = {
      {kSimulatedH, 16, 0, 31, 31},                       // the icon wins: 16 + 15 over 13 + 10
      {kSimulatedH, 16, 1, 31, 41},                       // Style 1's band of dots on top
      {kSimulatedH, 19, 0, 34, 34}, {24, 16, 0, 34, 34},  // the font wins: 24 + 10 over 16 + 15
      {24, 16, 3, 34, 34},          {21, 16, 0, 31, 31},  // a tie
      {21.5, 16, 0, 32, 32},                              // halves to even
      {22.5, 16, 0, 32, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "h " << c.h << " icon " << c.iconSize << " style " << c.style);
    State s;
    s.IconSize = c.iconSize;
    s.Style = c.style;
    TitleBarHeightSetup(s, c.h);
    EXPECT_EQ(s.m_lngTitleBarHeight, c.title);
    EXPECT_EQ(s.m_lngTopHeight, c.top);
  }
}

// In a 400-wide control the rightmost visible button sits at 376 and each further visible one 21
// to its left (18 wide, 3 apart); hidden buttons leave no gap.
TEST(SkinLayout, CaptionButtonsSitRightAlignedWithoutGaps) {
  struct Case {
    bool close, max, min;
    int32_t closeLeft, maxLeft, minLeft;  // -1: hidden
    int16_t last;
  };
  // Slots are close, maximise, minimise, in that order; last is the highest visible slot, or 0
  // when none is visible.
  const Case cases[] = {
      {true, true, true, 376, 355, 334, 2}, {true, false, false, 376, -1, -1, 0},
      {true, true, false, 376, 355, -1, 1}, {true, false, true, 376, -1, 355, 2},
      {false, false, true, -1, -1, 376, 2}, {false, true, true, -1, 376, 355, 2},
      {false, false, false, -1, -1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.close << c.max << c.min);
    State s = Buttons(c.close, c.max, c.min);
    CaptionBtnSetup(s, 400);
    EXPECT_EQ(s.m_intLastButton, c.last);
    const int32_t expected[] = {c.closeLeft, c.maxLeft, c.minLeft};
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(s.m_udtButtons[i].Visible, expected[i] != -1) << i;
      if (expected[i] == -1) continue;
      EXPECT_EQ(s.m_udtButtons[i].Left, expected[i]) << i;
      EXPECT_EQ(s.m_udtButtons[i].Width, 18);
      EXPECT_EQ(s.m_udtButtons[i].Height, 18);
    }
  }
}

// Expected top is (height - 18) / 2, rounded half to even; Style 1 uses the top height (title +
// 10) and adds 3.
TEST(SkinLayout, ButtonTopIsCentredInTheTitleBar) {
  struct Case {
    int32_t style, titleBar, top;
  };
  const Case cases[] = {
      {0, 31, 6},   // 6.5, halves to even
      {0, 34, 8},   // 8
      {1, 31, 14},  // (41 - 18) / 2 + 3 = 14.5
      {1, 32, 15},  // (42 - 18) / 2 + 3 = 15
      {2, 33, 8},   // 7.5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " title " << c.titleBar);
    State s = Buttons(true, true, true);
    s.Style = c.style;
    s.m_lngTitleBarHeight = c.titleBar;
    // Must run before placing, because the Style 1 case's 41 comes from the top height derived
    // here.
    TopHeightSetup(s);
    CaptionBtnPlace(s, 300);
    for (const CaptionButton& b : s.m_udtButtons) EXPECT_EQ(b.Top, c.top);
  }
}

// Close spans 276 to 294 and rows 6 to 24; only 277..293 by 7..23 hit, so edges return -1, as does
// any point outside every visible button.
TEST(SkinLayout, HitTestTakesOnlyPointsStrictlyInsideAVisibleButton) {
  State s = Buttons(true, false, true);  // close at 276, minimise at 255, top 6
  // Title bar 31 puts the button top at (31 - 18) / 2, rounded to 6.
  s.m_lngTitleBarHeight = s.m_lngTopHeight = 31;
  CaptionBtnPlace(s, 300);
  struct Case {
    int32_t x, y;
    int16_t hit;
  };
  const Case cases[] = {
      {277, 7, 0},   {293, 23, 0},  {285, 15, 0},                  // corners and middle of close
      {276, 15, -1}, {294, 15, -1}, {285, 6, -1},  {285, 24, -1},  // its edges
      {256, 15, 2},  {272, 15, 2},  {273, 15, -1},                 // minimise, and the gap to close
      {234, 15, -1},                                               // where maximise would be
      {-1, -1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HitTestCaptionBtns(s, c.x, c.y), c.hit) << c.x << "," << c.y;
}

// With all three rectangles identical, close (slot 0) wins; hiding it lets maximise (slot 1)
// answer, so slots are tried in index order.
TEST(SkinLayout, HitTestTriesCloseFirstWhereButtonsOverlap) {
  State s = Buttons(true, true, true);
  for (CaptionButton& b : s.m_udtButtons) b = {10, 10, 18, 18, "", true};
  EXPECT_EQ(HitTestCaptionBtns(s, 15, 15), 0);
  s.m_udtButtons[0].Visible = false;
  EXPECT_EQ(HitTestCaptionBtns(s, 15, 15), 1);
}

// Without the icon, the right edge is 12 left of the leftmost visible button (334 - 12 = 322), or
// of the control's edge when none; the last number is that edge minus 9 (313).
TEST(SkinLayout, CaptionRectangle) {
  struct Case {
    int32_t style;
    bool close, max, min;
    bool icon;
    CaptionLayout expected;
  };
  // Control 400 wide, title bar 31: the buttons start at 334, 355 or 376.
  const Case cases[] = {
      {0, true, true, true, false, {{9, 4, 322, 31}, 313}},
      {1, true, true, true, false, {{9, 11, 322, 44}, 313}},  // top height 41
      {3, true, false, false, false, {{9, 4, 364, 31}, 355}},
      {5, false, false, false, false, {{9, 4, 388, 31}, 379}},  // no button: the edge
      {0, true, true, true, true, {{31, 4, 344, 31}, 297}},     // the 16-pixel icon
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " icon " << c.icon);
    State s = Buttons(c.close, c.max, c.min);
    s.Style = c.style;
    // Font 13 gives a 31-pixel title bar and, for Style 1, a 41-pixel top; placing then reads
    // both.
    TitleBarHeightSetup(s, kSimulatedH);
    CaptionBtnPlace(s, 400);
    EXPECT_EQ(CaptionRect(s, 400, c.icon), c.expected);
  }
}

// Text is cut to the longest prefix that still fits with "..." appended; 55 holds 7 characters
// (49), so "Sett..." rather than "Setti..." (56). When even one character plus "..." (28) does not
// fit, the result is empty; "USB ..." keeps its space.
TEST(SkinLayout, TrimWordCutsCharacterByCharacter) {
  struct Case {
    const char* text;
    int32_t width;
    const char* expected;
  };
  const Case cases[] = {
      {"Settings", 56, "Settings"},  // exactly fits
      {"Settings", 55, "Sett..."},   // 4 + 3 characters: 49
      {"Settings", 48, "Set..."},
      {"Settings", 28, "S..."},
      {"Settings", 27, ""},  // not even one character and "..."
      {"", 0, ""},
      {"登陆验证窗口", 27, ""},
      {"登陆验证窗口", 28, "登..."},  // cut between characters, never inside one
      {"登陆验证窗口", 41, "登陆..."},
      {"USB 设备列表", 49, "USB ..."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TrimWord(c.text, c.width, FixedWidth), c.expected) << c.text << " in " << c.width;
}

}  // namespace
}  // namespace varnok::skin
