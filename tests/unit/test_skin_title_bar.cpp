/*
 * Tests the skin control's title bar painting against a RecordingCanvas, which logs each line,
 * rectangle, pixel, text and icon as a Stroke in drawing order. One test uses a simulated image
 * canvas to check final pixel colours. The fixture sets the colours, the caption and the title bar
 * height. Setup repeats the layout steps, and Paint runs DrawTitleBarInitial and then
 * DrawTitleBar. Expected strokes are built with the same gradient primitives and with glyph tables
 * moved to each button's place. Exceptions thrown while painting are reported through an ErrorLog
 * as message boxes, which a desktop fake keeps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sim/ImageCanvas.h"
#include "skin/CaptionButtons.h"
#include "skin/ErrorLog.h"
#include "skin/Gradients.h"
#include "skin/Layout.h"
#include "skin/ThemeColors.h"
#include "skin/TitleBackground.h"
#include "skin/TitleBar.h"
#include "support/NoFileProcess.h"
#include "support/NullDesktop.h"
#include "support/RecordingCanvas.h"

using namespace varnok;
using namespace varnok::skin;
using fakes::RecordingCanvas;
using fakes::Stroke;

namespace {

// D and Lt are the dark and light title colours set on the State; kBack is the surface's back
// colour.
constexpr uint32_t D = RGB(19, 97, 156), Lt = RGB(221, 236, 254);
constexpr uint32_t kBack = RGB(236, 233, 216);
// D blended with 0 at weight 128: the darker shade that the tests expect for the caption's emboss,
// the corner pixels, the inner lower edge and a pressed border.
const uint32_t kDarkD = BlendColor(D, 0, 128);

// Keeps the error boxes the skin control shows.
class BoxDesktop : public fakes::NullDesktop {
 public:
  std::vector<std::string> boxes;
  // Keeps only the message text, which holds the error number and the procedure that failed.
  void MessageBox(const platform::Form*, std::string_view text, std::string_view, int) override {
    boxes.emplace_back(text);
  }
};

// Builders for the recorder's Stroke layout: a kind letter, four numbers, a colour and a text. For
// R the last two numbers are width and height; for P they stay zero.
Stroke L(int x1, int y1, int x2, int y2, uint32_t c) {
  return {'L', x1, y1, x2, y2, c, {}};
}
Stroke R(int x, int y, int w, int h, uint32_t c) {
  return {'R', x, y, w, h, c, {}};
}
Stroke P(int x, int y, uint32_t c) {
  return {'P', x, y, 0, 0, c, {}};
}
Stroke T(std::string text, int l, int t, int r, int b, uint32_t c) {
  return {'T', l, t, r, b, c, std::move(text)};
}

void Append(std::vector<Stroke>& to, const std::vector<Stroke>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// The strokes of a gradient, drawn by the gradient primitives themselves.
std::vector<Stroke> Gradient(uint32_t a, uint32_t b, int x, int y, int w, int h, int mode,
                             bool border, uint32_t borderColor, double ratio) {
  RecordingCanvas dc;
  DrawGradientInRectangle(dc, a, b, x, y, w, h, mode, border, borderColor, ratio);
  return dc.strokes;
}

// Glyphs in button-relative coordinates, as drawn at (left, top).
std::vector<Stroke> Moved(std::vector<Stroke> strokes, int left, int top, uint32_t color) {
  for (Stroke& s : strokes) {
    s.a += left;
    s.b += top;
    if (s.kind == 'L') {
      s.c += left;
      s.d += top;
    }
    s.color = color;
  }
  return strokes;
}
const std::vector<Stroke> kClose = {L(6, 5, 14, 13, 0), L(5, 5, 14, 14, 0), L(5, 6, 13, 14, 0),
                                    L(5, 12, 13, 4, 0), L(5, 13, 14, 4, 0), L(6, 13, 14, 5, 0)};
const std::vector<Stroke> kMaximise = {L(4, 5, 15, 5, 0), R(4, 6, 10, 8, 0)};
const std::vector<Stroke> kRestore = {L(7, 5, 7, 8, 0),    L(7, 5, 16, 5, 0),    L(7, 4, 16, 4, 0),
                                      L(15, 4, 15, 11, 0), L(15, 11, 11, 11, 0), L(3, 9, 11, 9, 0),
                                      R(3, 8, 8, 7, 0)};
const std::vector<Stroke> kMinimise = {L(5, 11, 14, 11, 0), L(5, 12, 14, 12, 0),
                                       L(5, 13, 14, 13, 0)};

class SkinTitleBar : public ::testing::Test {
 protected:
  SkinTitleBar() {
    s.m_lngTitleDark = D;
    s.m_lngTitleLight = Lt;
    s.m_strCaption = "Varnok";
    TitleBarHeightSetup(s, 13);  // the simulated font: 31 pixels with a 16-pixel icon
    Setup(200);
  }
  // What BorderStyleSetup does before the title bar is drawn.
  void Setup(int width) {
    surface.width = width;
    TopHeightSetup(s);
    CaptionBtnVisibilitySetup(s);
    CaptionBtnSetup(s, width);
  }
  // DrawTitleBarInitial must run first: it sets paint.m_lngRepaintLeft, which DrawTitleBar uses.
  // An empty parentCaption leaves m_strCaption as it is.
  void Paint(platform::IconHandle icon = 0, std::string_view parentCaption = {}) {
    DrawTitleBarInitial(s, paint, surface, icon);
    DrawTitleBar(s, paint, surface, parentCaption);
  }
  // Filters the recorded strokes by kind letter, keeping their order.
  std::vector<Stroke> Kind(char kind) const {
    std::vector<Stroke> out;
    std::copy_if(dc.strokes.begin(), dc.strokes.end(), std::back_inserter(out),
                 [&](const Stroke& st) { return st.kind == kind; });
    return out;
  }

  State s;
  RecordingCanvas dc;
  BoxDesktop desktop;
  fakes::NoFileProcess process;
  ErrorLog log{desktop, process};
  // A 200 by 100 surface with kBack behind it; Setup changes only its width.
  Surface surface{dc, log, 200, 100, kBack};
  TitleBarPaint paint;
};

}  // namespace

TEST_F(SkinTitleBar, Style0WithThreeButtonsStrokeByStroke) {
  Paint();

  std::vector<Stroke> want;
  // The initial repaint: without an icon only a sliver left of the bar, outlined.
  Append(want, Gradient(D, Lt, -1, -1, 2, 32, kCylinderVertical, true, D, 5.01));
  // The bar from x = 0 to one past the right edge.
  Append(want, Gradient(D, Lt, 0, -1, 201, 32, kCylinderVertical, false, 0, 5.01));
  // The frame and the softened corners.
  Append(want,
         {R(0, 32, 199, 67, D), R(1, 32, 197, 66, D), R(2, 32, 195, 65, BlendColor(D, kBack, 128)),
          P(0, 31, kDarkD), P(199, 31, kDarkD)});
  // The shadow and the bar's lower edge.
  Append(want,
         Gradient(kBack, BlendColor(kBack, 0, 128), 3, 31, 194, 8, kGradientTopDown, false, 0, 0));
  Append(want, {L(1, 31, 199, 31, D), L(3, 32, 197, 32, kDarkD)});
  // The caption ends 12 pixels left of the minimise button at 134, embossed.
  Append(want, {T("Varnok", 9, 4, 122, 31, Lt), T("Varnok", 8, 3, 121, 30, kDarkD)});
  // Glyphs only, buttons 6 pixels down: close at 176, maximise at 155, minimise at 134.
  Append(want, Moved(kClose, 176, 6, D));
  Append(want, Moved(kMaximise, 155, 6, D));
  Append(want, Moved(kMinimise, 134, 6, D));
  // The whole sequence is compared, so a step drawn in a different order or with a different
  // colour fails the test.
  EXPECT_EQ(dc.strokes, want);
  EXPECT_EQ(s.m_udtButtons[2].Top, 6);
  EXPECT_EQ(s.m_intHotButton, -1);
  EXPECT_TRUE(desktop.boxes.empty());
}

// For each style the test checks the top height, the rows covered by full-width band lines,
// whether row 20 is solid D, the grip dots and the caption's look. Style 1 is 41 pixels tall, has
// an 18-dot grip and puts its caption at y 11. Styles 2 and 5 start at row -1, fill row 20 with D
// and draw one light caption with light glyphs. Style 3 reaches row 30.
TEST_F(SkinTitleBar, EachStyle) {
  struct Case {
    int32_t style;
    int32_t top;            // m_lngTopHeight
    int firstRow, lastRow;  // rows the bar's full-width lines cover
    bool solidBody;         // row 20 in the dark colour
    int dots;               // 1x1 outlines: the grip
    bool lightTitle;        // caption once and light, glyphs light
  } cases[] = {
      {0, 31, 0, 29, false, 0, false}, {1, 41, 0, 39, false, 18, false},
      {2, 31, -1, 29, true, 0, true},  {3, 31, 0, 30, false, 0, false},
      {4, 31, 0, 29, false, 0, false}, {5, 31, -1, 29, true, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    s.Style = c.style;
    dc.strokes.clear();
    Setup(200);
    Paint();
    EXPECT_EQ(s.m_lngTopHeight, c.top);

    std::set<int> rows;
    uint32_t row20 = 0;
    for (const Stroke& st : Kind('L'))
      if (st.a == 0 && st.c == 201 && st.b == st.d) {
        rows.insert(st.b);
        if (st.b == 20) row20 = st.color;
      }
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(*rows.begin(), c.firstRow);
    EXPECT_EQ(*rows.rbegin(), c.lastRow);
    EXPECT_EQ(row20 == D, c.solidBody);

    std::vector<Stroke> dots;
    for (const Stroke& st : Kind('R'))
      if (st.c == 1 && st.d == 1) dots.push_back(st);
    ASSERT_EQ(static_cast<int>(dots.size()), c.dots);
    if (c.dots) {  // centred in the 7-pixel band: nine pairs 4 apart from x = (200 - 34) / 2
      // Each grip pair is a light dot one pixel right of and below a dark one, light first; the
      // last dark dot is eight steps of 4 to the right.
      EXPECT_EQ(dots.front(), R(84, 3, 1, 1, Lt));
      EXPECT_EQ(dots[1], R(83, 2, 1, 1, kDarkD));
      EXPECT_EQ(dots.back(), R(83 + 32, 2, 1, 1, kDarkD));
    }

    const auto texts = Kind('T');
    ASSERT_EQ(texts.size(), c.lightTitle ? 1u : 2u);
    EXPECT_EQ(texts[0].color, Lt);
    if (!c.lightTitle) {
      EXPECT_EQ(texts[1].color, kDarkD);
    }
    EXPECT_EQ(texts[0].b, c.style == 1 ? 11 : 4);
    // The last stroke is the minimise glyph's last line, so its colour is the glyph colour.
    EXPECT_EQ(dc.strokes.back().color, c.lightTitle ? Lt : D) << "the last glyph";
  }
}

TEST_F(SkinTitleBar, StyleFiveHighlightsAndShadowlessEdgesOnPixels) {
  // Pixels show the final colours after overdrawing, which strokes alone do not. Row 0 gets a
  // white highlight, row 9 a D and Lt blend, and row 20 solid D.
  sim::ImageCanvas image(200, 100);
  Surface onImage{image, log, 200, 100, kBack};
  s.Style = 5;
  s.TitleBarShadow = false;
  Setup(200);
  DrawTitleBarInitial(s, paint, onImage, 0);
  DrawTitleBar(s, paint, onImage, {});
  EXPECT_EQ(image.Pixel(60, 0), BlendColor(kWhite, Lt, 128));
  EXPECT_EQ(image.Pixel(60, 9), BlendColor(D, Lt, 128));
  EXPECT_EQ(image.Pixel(60, 20), D);
  EXPECT_EQ(image.Pixel(60, 31), D) << "the bar's lower edge";
  // No shadow: the three frame lines share their top row, the inner one drawn last.
  EXPECT_EQ(image.Pixel(60, 32), BlendColor(D, kBack, 128));
  EXPECT_EQ(image.Pixel(0, 31), kDarkD);
  EXPECT_EQ(image.Pixel(2, 60), BlendColor(D, kBack, 128)) << "the frame's inner line";
  EXPECT_EQ(image.Pixel(60, 60), 0u) << "the client area is left alone";
}

TEST_F(SkinTitleBar, CaptionButtonStatesAndGlyphs) {
  // Places the buttons for width 200: close at (176, 6). The last argument of DrawCaptionBtns
  // picks button 0 here, or kAllButtons.
  CaptionBtnPlace(s, 200);
  const CaptionButton& close = s.m_udtButtons[0];  // (176, 6)

  DrawCaptionBtns(s, surface, kCaptionBtnHover, D, 0);
  // The hover face is an 18 by 18 gradient one pixel right of the button's left edge, outlined in
  // D, with the glyph drawn over it.
  std::vector<Stroke> want = Gradient(BlendColor(D, kWhite, 128), kWhite, 177, 6, 18, 18,
                                      kCylinderVertical, true, D, 2.01);
  Append(want, Moved(kClose, 176, 6, D));
  EXPECT_EQ(dc.strokes, want);

  dc.strokes.clear();
  DrawCaptionBtns(s, surface, kCaptionBtnPressed, D, 0);
  // Pressed moves the face one pixel down and outlines it in kDarkD, while the glyph stays where
  // it was.
  want = Gradient(BlendColor(D, kWhite, 128), kWhite, 177, 7, 18, 18, kCylinderVertical, true,
                  kDarkD, 2.01);
  Append(want, Moved(kClose, 176, 6, D));
  EXPECT_EQ(dc.strokes, want);

  s.Style = 2;  // dark titles: a pressed face without border, normal glyphs light
  dc.strokes.clear();
  DrawCaptionBtns(s, surface, kCaptionBtnPressed, D, 0);
  EXPECT_TRUE(Kind('R').empty());

  dc.strokes.clear();
  DrawCaptionBtns(s, surface, kCaptionBtnNormal, D, 0);
  const auto glyph = Moved(kClose, 176, 6, Lt);
  ASSERT_GT(dc.strokes.size(), glyph.size());
  // In Style 2 the normal state draws background lines first and the six close glyph lines in Lt
  // last.
  EXPECT_TRUE(std::equal(glyph.begin(), glyph.end(), dc.strokes.end() - 6));
  // The background under the button, and nowhere else, removes the face.
  std::set<int> rows;
  for (auto it = dc.strokes.begin(); it != dc.strokes.end() - 6; ++it) {
    EXPECT_TRUE(it->kind == 'L' && it->b == it->d) << "horizontal lines only";
    EXPECT_EQ(it->a, close.Left);
    EXPECT_EQ(it->c, close.Left + 20);
    rows.insert(it->b);
  }
  // Rows 6 to 25 and x from Left to Left + 20 cover a 20-pixel square behind the button, ending
  // one past its right edge.
  EXPECT_EQ(*rows.begin(), 6);
  EXPECT_EQ(*rows.rbegin(), 25);

  // Maximise turns into restore only when maximised at run time.
  s.Style = 0;
  s.WindowState = 2;
  for (bool design : {false, true}) {
    s.designMode = design;
    dc.strokes.clear();
    // With the window maximised, only run time swaps the maximise glyph for the restore glyph;
    // design mode keeps maximise.
    DrawCaptionBtns(s, surface, kCaptionBtnNormal, D, kAllButtons);
    want = Moved(kClose, 176, 6, D);
    Append(want, Moved(design ? kMaximise : kRestore, 155, 6, D));
    Append(want, Moved(kMinimise, 134, 6, D));
    EXPECT_EQ(dc.strokes, want) << "design " << design;
  }
}

TEST_F(SkinTitleBar, PaintCaptionBtnsRaisesTheHotButtonOnly) {
  CaptionBtnPlace(s, 200);
  s.MaxButton = false;  // minimise moves next to close
  Setup(200);
  CaptionBtnPlace(s, 200);
  int pointerResets = 0;
  surface.defaultPointer = [&] { ++pointerResets; };
  s.m_intHotButton = s.m_intLastHotButton = 2;

  // With button 2 hot, only minimise is raised: its one outlined face is at x 156 and its glyph at
  // 155. Close is drawn normal.
  PaintCaptionBtns(s, surface, 2);
  // The close button normal (its background, then its glyph); minimise raised at 155.
  const auto faces = Kind('R');
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0], R(156, 6, 18, 18, D));
  EXPECT_EQ(dc.strokes.back(), Moved(kMinimise, 155, 6, D).back());
  // The pointer is not reset while a button is hot.
  EXPECT_EQ(pointerResets, 0);
  EXPECT_EQ(s.m_intHotButton, 2);

  dc.strokes.clear();
  // Passing -1 draws every button normal, resets the pointer once, and clears both the hot and the
  // last hot index.
  PaintCaptionBtns(s, surface, -1);
  std::vector<Stroke> want = Moved(kClose, 176, 6, D);
  Append(want, Moved(kMinimise, 155, 6, D));
  EXPECT_EQ(dc.strokes, want);
  EXPECT_EQ(pointerResets, 1);
  EXPECT_EQ(s.m_intHotButton, -1);
  EXPECT_EQ(s.m_intLastHotButton, -1);
}

TEST_F(SkinTitleBar, CaptionShrinksOrDisappears) {
  struct Case {
    std::string caption;
    int width;
    std::string drawn;  // empty: no caption at all
  } cases[] = {
      {"ABCDEFGHIJKLMNOP", 200, "ABCDEFGHIJKLMNOP"},   // 112 of 113 pixels
      {"ABCDEFGHIJKLMNOPQ", 200, "ABCDEFGHIJKLM..."},  // 13 characters and "..." fit
      {"设置窗口的标题", 120, "设..."},                // cut by characters, not bytes
      {"Varnok", 110, ""},                             // 27 pixels: not one character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    dc.strokes.clear();
    Setup(c.width);
    Paint(0, c.caption);
    const auto texts = Kind('T');
    if (c.drawn.empty()) {
      EXPECT_TRUE(texts.empty());
      continue;
    }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, c.drawn);
  }
}

TEST_F(SkinTitleBar, CaptionFollowsTheParentAtRunTimeOnly) {
  // A non-empty parent caption is copied into m_strCaption only at run time.
  Paint(0, "Settings");
  EXPECT_EQ(s.m_strCaption, "Settings");
  Paint(0, "");
  EXPECT_EQ(s.m_strCaption, "Settings") << "an empty caption is not copied";
  s.designMode = true;
  Paint(0, "Other");
  EXPECT_EQ(s.m_strCaption, "Settings");
}

TEST_F(SkinTitleBar, IconPlaceAndTheCaptionBesideIt) {
  for (int32_t style : {0, 1}) {
    SCOPED_TRACE(style);
    s.Style = style;
    dc.strokes.clear();
    Setup(200);
    Paint(77);
    const auto icons = Kind('I');
    ASSERT_EQ(icons.size(), 1u);
    // The icon stroke holds x, y, width and height, and its colour field holds the handle 77. It
    // is 16 pixels square at x 9, lower in Style 1, and the caption moves 22 pixels right for it.
    EXPECT_EQ(icons[0], (Stroke{'I', 9, style == 1 ? 22 : 10, 16, 16, 77, {}}));
    const auto texts = Kind('T');
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].a, 9 + 22);
    EXPECT_EQ(texts[0].c, 122 + 22);
  }
  // 97 pixels beside the icon: 10 characters and "..." fit.
  dc.strokes.clear();
  s.Style = 0;
  Setup(200);
  Paint(77, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(Kind('T').at(0).text, "ABCDEFGHIJ...");
}

TEST_F(SkinTitleBar, BackgroundRepaintedOnlyRightOfRepaintLeft) {
  struct Case {
    platform::IconHandle icon;
    int repaintLeft;
    int initialLeft, initialRight;  // the initial repaint's lines
  } cases[] = {{0, 0, -1, 1}, {77, 199, -1, 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.icon);
    DrawTitleBarInitial(s, paint, surface, c.icon);
    EXPECT_EQ(paint.m_lngRepaintLeft, c.repaintLeft);
    for (const Stroke& st : Kind('L')) {
      EXPECT_EQ(st.a, c.initialLeft);
      EXPECT_EQ(st.c, c.initialRight);
    }
    dc.strokes.clear();
    DrawTitleBar(s, paint, surface, {});
    int bandLines = 0;
    for (const Stroke& st : Kind('L')) {
      // Only horizontal lines inside the top height are kept, and short ones that do not start at
      // the repaint left are skipped as glyph bars. What remains must run from the repaint left to
      // 201, so DrawTitleBar leaves the initial repaint untouched left of it.
      if (st.b != st.d || st.b >= s.m_lngTopHeight) continue;   // glyphs, edges and shadow
      if (st.c - st.a < 18 && st.a != c.repaintLeft) continue;  // glyph bars
      EXPECT_EQ(st.a, c.repaintLeft);
      EXPECT_EQ(st.c, 201);
      ++bandLines;
    }
    // More than 20 such lines show that the band was drawn at all.
    EXPECT_GT(bandLines, 20);
    dc.strokes.clear();
  }
}

TEST_F(SkinTitleBar, ErrorsAreReportedUnderTheProcedureAndStopItsPainting) {
  // A button index that names none.
  DrawCaptionBtns(s, surface, kCaptionBtnHover, D, 3);
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_NE(desktop.boxes[0].find("Error occured: 9"), std::string::npos);
  EXPECT_TRUE(desktop.boxes[0].ends_with("Function: DrawCaptionBtns"));
  EXPECT_TRUE(dc.strokes.empty());

  // A canvas that fails at text: the caption's measuring reports under TrimWord and the bar
  // goes on; its drawing stops the rest of DrawTitleBar.
  struct FailingText : RecordingCanvas {
    bool failWidth = false;
    void Text(std::string_view, int, int, int, int, uint32_t) override {
      throw std::runtime_error("no font");
    }
    int TextWidth(std::string_view t) override {
      if (failWidth) throw std::runtime_error("no font");
      return RecordingCanvas::TextWidth(t);
    }
  } failing;
  Surface bad{failing, log, 200, 100, kBack};
  failing.failWidth = true;
  DrawTitleBar(s, paint, bad, {});
  ASSERT_EQ(desktop.boxes.size(), 2u);
  EXPECT_TRUE(desktop.boxes[1].ends_with("Function: TrimWord"));
  // The measuring failure is reported under TrimWord, and painting still reaches the minimise
  // glyph at 134.
  EXPECT_EQ(failing.strokes.back(), Moved(kMinimise, 134, 6, D).back()) << "buttons drawn";

  failing.failWidth = false;
  failing.strokes.clear();
  DrawTitleBar(s, paint, bad, {});
  ASSERT_EQ(desktop.boxes.size(), 3u);
  EXPECT_TRUE(desktop.boxes[2].ends_with("Function: DrawTitleBar"));
  // A failure in drawing the caption is reported under DrawTitleBar. The last stroke is the inner
  // lower edge, so the caption and the buttons are never drawn.
  EXPECT_EQ(failing.strokes.back(), L(3, 32, 197, 32, kDarkD)) << "stopped before the buttons";
}
