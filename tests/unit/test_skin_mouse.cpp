// The skin control's mouse: caption buttons, the system menu, dragging the title and the
// grips. The window is 400 x 300 pixels with a 31-pixel title bar; the caption buttons sit
// at x 376 (close), 355 (maximise) and 334 (minimise), y 6, 18 pixels square.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/FakeSkinHost.h"

using namespace varnok::skin;
using varnok::fakes::SkinRig;

namespace {

struct Step {
  // Button values: 0 none, 1 left, 2 right, as the cases' names show.
  char what;  // 'm' move, 'd' down, 'u' up
  int16_t button;
  float x, y;
};

// The shift argument is always 0; a step with any other letter is skipped.
void Play(zrForms& control, const std::vector<Step>& steps) {
  for (const Step& st : steps) {
    if (st.what == 'm') control.UserControl_MouseMove(st.button, 0, st.x, st.y);
    if (st.what == 'd') control.UserControl_MouseDown(st.button, 0, st.x, st.y);
    if (st.what == 'u') control.UserControl_MouseUp(st.button, 0, st.x, st.y);
  }
}

// The recorded lines contain `want` in that order.
::testing::AssertionResult InOrder(const std::vector<std::string>& calls,
                                   const std::vector<std::string>& want) {
  auto at = calls.begin();
  for (const auto& line : want) {
    // Each search starts past the previous match, so a line wanted twice must occur twice in that
    // order.
    at = std::find(at, calls.end(), line);
    if (at == calls.end()) return ::testing::AssertionFailure() << "missing in order: " << line;
    ++at;
  }
  return ::testing::AssertionSuccess();
}

// Looks 0, 1 and 2 are normal, hot and pressed, and Pointer 99 is the hover pointer. Only a press
// and release on the same button acts. A right-click popup appears only on the title away from the
// buttons, and a left press on the icon at x 10 opens it at 3,31.
TEST(SkinMouse, CaptionButtonsLightUpPressAndClick) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> want;    // lines the window must have been asked, in order
    std::vector<std::string> absent;  // lines it must not have been asked
    std::vector<std::string> events;  // only the events other than mouse ones
  };
  // Maximise sizes are twips, 15 per pixel, the same scale as the grip test.
  const std::vector<Case> cases = {
      {"hover close",
       {{'m', 0, 385, 15}},
       {"ToolTip 关闭(&C)", "Btn 0 look 1", "Pointer 99"},
       {},
       {}},
      {"hover off the button",
       {{'m', 0, 385, 15}, {'m', 0, 200, 15}},
       {"Btn 0 look 1", "ToolTip ", "Pointer 0", "Btn 0 look 0"},
       {},
       {}},
      {"hover moves from close to maximise",
       {{'m', 0, 385, 15}, {'m', 0, 364, 15}},
       {"Btn 0 look 1", "Btn 0 look 0", "Btn 1 look 1"},
       {},
       {}},
      {"edge of a button is outside", {{'m', 0, 376, 15}}, {"ToolTip "}, {"Pointer 99"}, {}},
      {"click close",
       {{'m', 0, 385, 15}, {'d', 1, 385, 15}, {'u', 1, 385, 15}},
       {"Btn 0 look 2", "UnloadParent"},
       {},
       {"zrCloseClick"}},
      {"press close, release over minimise",
       {{'m', 0, 385, 15}, {'d', 1, 385, 15}, {'m', 1, 340, 15}, {'u', 1, 340, 15}},
       {"Btn 0 look 2", "Btn 0 look 0", "Btn 2 look 1"},
       {"UnloadParent", "ParentWindowState 1", "Btn 2 look 2"},
       {}},
      {"press close, leave, come back",
       {{'m', 0, 385, 15}, {'d', 1, 385, 15}, {'m', 1, 200, 15}, {'m', 1, 385, 15}},
       {"Btn 0 look 2", "Btn 0 look 0", "Btn 0 look 2"},
       {"StartParentMove"},
       {}},
      {"click minimise",
       {{'m', 0, 340, 15}, {'d', 1, 340, 15}, {'u', 1, 340, 15}},
       {"Btn 2 look 2", "Btn 2 look 0", "ParentWindowState 1"},
       {"UnloadParent"},
       {}},
      {"click maximise fills the work area",
       {{'m', 0, 364, 15}, {'d', 1, 364, 15}, {'u', 1, 364, 15}},
       {"HideGrips", "MoveParent 0,0,15360,11070", "ShowGrips", "RepaintParent",
        "MoveControl 0,0,15360,11070"},
       {},
       {}},
      {"right click on the buttons' area", {{'u', 2, 340, 10}}, {}, {"Popup 340,10 default 4"}, {}},
      {"right click elsewhere on the title",
       {{'u', 2, 200, 10}},
       {"Popup 200,10 default 4"},
       {},
       {}},
      {"right click below the title", {{'u', 2, 200, 40}}, {}, {"Popup 200,40 default 4"}, {}},
      {"left press on the icon", {{'d', 1, 10, 10}}, {"Popup 3,31 default 4"}, {}, {}},
      {"left press right of the icon", {{'d', 1, 24, 10}}, {}, {"Popup 3,31 default 4"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh rig per case, so no recorded call leaks between cases.
    SkinRig rig;
    rig.Load();
    Play(rig.control, c.steps);
    EXPECT_TRUE(InOrder(rig.host.calls, c.want));
    for (const auto& line : c.absent) EXPECT_FALSE(rig.host.Called(line)) << line;
    std::vector<std::string> own;
    for (const auto& e : rig.events)
      if (e.rfind("Mouse", 0) != 0) own.push_back(e);
    EXPECT_EQ(own, c.events);
    if (c.steps.back().what == 'u') {
      // Any release clears the pressed button, whether or not a click followed.
      EXPECT_EQ(rig.s().m_intPressedButton, -1);
    }
  }
}

// A drag needs the left button held, y above 31 and x left of the leftmost button's edge (334, or
// 376 with only close). The window must also be movable and not maximised.
TEST(SkinMouse, TitleDragStartsOnlyLeftOfTheButtonsWhenMovable) {
  struct Case {
    const char* name;
    float x, y;
    int16_t button;
    bool moveable, onlyClose, maximised, drags;
  };
  const std::vector<Case> cases = {
      {"left of the buttons", 100, 10, 1, true, false, false, true},
      {"not movable", 100, 10, 1, false, false, false, false},
      {"between the buttons' left edge and minimise", 334, 2, 1, true, false, false, false},
      {"same x with only the close button", 334, 2, 1, true, true, false, true},
      {"below the title", 100, 31, 1, true, false, false, false},
      {"no button held", 100, 10, 0, true, false, false, false},
      {"right button held", 100, 10, 2, true, false, false, false},
      {"maximised", 100, 10, 1, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkinRig rig;
    rig.Load();
    rig.s().m_blnMoveable = c.moveable;
    if (c.onlyClose) {
      rig.control.MaxButton(false);
      rig.control.MinButton(false);
    }
    if (c.maximised) rig.control.zrWindowState(false);
    // The host reports the parent at this rectangle once the move ends, and its Left becomes the
    // restore rectangle's Left.
    rig.host.movedTo = TwipsRect{3000, 1500, 6000, 4500};
    rig.control.UserControl_MouseMove(c.button, 0, c.x, c.y);
    EXPECT_EQ(rig.host.Called("StartParentMove"), c.drags);
    // Where the drag left the parent is where it is restored to.
    if (c.drags) {
      EXPECT_EQ(rig.s().m_rcRestore.Left, 3000);
    }
  }
}

TEST(SkinMouse, GripsOfferResizePointersAndResizeDownToTheMinimum) {
  struct Case {
    const char* name;
    Grip grip;
    // x and y are relative to the grip; near the far end of a grip (x 390, y 250) both dimensions
    // change.
    float x, y;  // on the grip: the right one at (396, 40), the bottom one at (4, 296)
    int32_t borderStyle;
    int16_t pointer;
    int32_t width, height;  // the parent's afterwards, pixels
    bool gripsHidden;
  };
  // Pointers 7, 8 and 9 mean height, both and width; reaching the 135-pixel width or 51-pixel
  // height minimum also hides the grips, and border style 0 blocks resizing.
  const std::vector<Case> cases = {
      {"bottom: height", Grip::Bottom, 200, 1, 1, 7, 400, 302, false},
      {"bottom corner: both", Grip::Bottom, 390, 1, 1, 8, 399, 302, false},
      {"right: width", Grip::Right, 1, 50, 1, 9, 402, 300, false},
      {"right corner: both", Grip::Right, 1, 250, 1, 8, 402, 295, false},
      {"width stops at 135", Grip::Right, -300, 50, 1, 9, 135, 300, true},
      {"height stops below the title", Grip::Bottom, 100, -290, 1, 7, 400, 51, true},
      {"fixed size: no pointer, no resize", Grip::Bottom, 200, 1, 0, 0, 400, 300, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkinRig rig;
    rig.Load();
    rig.control.BorderStyle(c.borderStyle);
    // Clears the calls Load made, so HideGrips is counted only from the resize.
    rig.host.calls.clear();
    rig.control.GripMouseMove(c.grip, 0, 0, c.x, c.y);
    EXPECT_EQ(rig.host.gripPointer[c.grip], c.pointer);
    rig.control.GripMouseDown(c.grip);
    rig.control.GripMouseMove(c.grip, 1, 0, c.x, c.y);
    rig.control.GripMouseUp();
    EXPECT_EQ(rig.host.parent.Width, c.width * 15);
    EXPECT_EQ(rig.host.parent.Height, c.height * 15);
    EXPECT_EQ(rig.host.Called("HideGrips"), c.gripsHidden);
    EXPECT_EQ(rig.s().m_intResizeMode, varnok::platform::MousePointer::Default);
  }
}

// When maximised, the grips reset a preset pointer to 0 and leave the size as it was.
TEST(SkinMouse, GripsOfAMaximisedWindowDoNothing) {
  SkinRig rig;
  rig.Load();
  rig.control.zrWindowState(false);
  rig.host.gripPointer[Grip::Bottom] = 7;
  const TwipsRect before = rig.host.parent;
  rig.control.GripMouseMove(Grip::Bottom, 0, 0, 100, 1);
  rig.control.GripMouseDown(Grip::Bottom);
  rig.control.GripMouseMove(Grip::Bottom, 1, 0, 100, 1);
  EXPECT_EQ(rig.host.gripPointer[Grip::Bottom], 0);
  EXPECT_EQ(rig.s().m_intResizeMode, varnok::platform::MousePointer::Default);
  EXPECT_EQ(rig.host.parent.Height, before.Height);
}

TEST(SkinMouse, GripsAreMadeAtTheFirstMoveAndPlacedAtEachResize) {
  SkinRig rig;
  rig.Load();
  // The second move must not create the grips again.
  rig.control.UserControl_MouseMove(0, 0, 200, 100);
  rig.control.UserControl_MouseMove(0, 0, 201, 100);
  EXPECT_EQ(rig.host.Calls("CreateGrips").size(), 1u);
  rig.host.calls.clear();
  rig.events.clear();
  rig.control.UserControl_Resize();
  // Twips again: right grip at 5940,600 is pixel 396,40 and bottom at 60,4440 is 4,296; the title
  // bar is drawn first, then each grip is placed and painted.
  EXPECT_TRUE(InOrder(rig.host.calls,
                      {"DrawTitleBar", "PlaceGrip right 5940,600,45,3885", "PaintGrip right",
                       "PlaceGrip bottom 60,4440,5880,45", "PaintGrip bottom"}));
  EXPECT_EQ(rig.events, (std::vector<std::string>{"ReSize"}));
}

TEST(SkinMouse, DoubleClickOnTheTitleTogglesOnlyWithAMaximiseButton) {
  for (bool maxButton : {true, false}) {
    SCOPED_TRACE(maxButton);
    SkinRig rig;
    rig.Load();
    rig.control.MaxButton(maxButton);
    rig.control.UserControl_MouseMove(0, 0, 100, 10);
    rig.control.UserControl_MouseDown(1, 0, 100, 10);
    rig.control.UserControl_DblClick();
    // Without a maximise button the double click leaves state 0, yet the DblClick event still
    // fires and the held button is cleared.
    EXPECT_EQ(rig.s().WindowState, maxButton ? 2 : 0);
    EXPECT_EQ(rig.events.back(), "DblClick");
    EXPECT_EQ(rig.s().m_intMouseButton, 0);
  }
}

// MouseMove fires before hot tracking (hot still -1), MouseDown after the press is recorded, and
// MouseUp before the release is handled, which is why zrCloseClick comes last.
TEST(SkinMouse, EventsComeBeforeOrAfterTheControlsOwnHandling) {
  SkinRig rig;
  rig.Load();
  rig.control.events().MouseMove = [&](int16_t, int16_t, float, float) {
    rig.events.push_back(rig.s().m_intHotButton == -1 ? "MouseMove first" : "MouseMove late");
  };
  rig.control.events().MouseDown = [&](int16_t, int16_t, float, float) {
    rig.events.push_back(rig.s().m_intPressedButton == 0 ? "MouseDown after" : "MouseDown early");
  };
  rig.control.events().MouseUp = [&](int16_t, int16_t, float, float) {
    rig.events.push_back(rig.s().m_intPressedButton == 0 ? "MouseUp first" : "MouseUp late");
  };
  rig.control.UserControl_MouseMove(0, 0, 385, 15);
  rig.control.UserControl_MouseDown(1, 0, 385, 15);
  rig.control.UserControl_MouseUp(1, 0, 385, 15);
  EXPECT_EQ(rig.events, (std::vector<std::string>{"MouseMove first", "MouseDown after",
                                                  "MouseUp first", "zrCloseClick"}));
}

}  // namespace
