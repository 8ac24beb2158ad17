// The skin control's life, setters, window states and close paths over a recording window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Messages.h"
#include "support/FakeSkinHost.h"

using namespace varnok::skin;
using varnok::fakes::SkinControlTest;
using varnok::fakes::SkinRig;

namespace {

// Builds a PropertyBag through its Write, in the given order, for ReadProperties to load from.
PropertyBag Bag(std::vector<PropertyBag::Entry> entries) {
  PropertyBag bag;
  for (auto& e : entries) bag.Write(e.key, e.value);
  return bag;
}

TEST_F(SkinControlTest, LoadKeepsTheParentsPlaceAndHooksBothWindows) {
  control.UserControl_ReadProperties({});
  EXPECT_TRUE(s().m_blnAlive);
  // An empty bag loads the defaults; the restore rectangle's 6000 width and 1500 left come from
  // the host parent's place in twips, and the control is sized to fill the parent.
  EXPECT_EQ(s().m_strCaption, "登陆验证");
  EXPECT_EQ(s().m_lngTitleBarHeight, 31);
  EXPECT_EQ(s().m_rcRestore.Width, 6000);
  EXPECT_EQ(s().m_rcRestore.Left, 1500);
  EXPECT_TRUE(host.Called("MoveControl 0,0,6000,4500"));
  EXPECT_TRUE(host.Called("Hook 512 675 | 32 274 3 6 21"));
  // A plain load sets the parent's state once, to 0.
  EXPECT_EQ(host.Calls("ParentWindowState"), (std::vector<std::string>{"ParentWindowState 0"}));
}

TEST(SkinControl, SavedWindowStates) {
  struct Case {
    int32_t saved;
    bool maxButton;
    int32_t loaded;
    std::vector<std::string> parentStates;
  };
  // A saved 1 is applied to the parent after the initial 0; a saved 2 loads as 0 without a max
  // button and as 2 with one, and in both cases the parent only gets the initial 0.
  const std::vector<Case> cases = {
      {1, true, 1, {"ParentWindowState 0", "ParentWindowState 1"}},
      {2, false, 0, {"ParentWindowState 0"}},
      {2, true, 2, {"ParentWindowState 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.saved);
    SkinRig rig;
    rig.control.UserControl_ReadProperties(
        Bag({{"WindowState", int32_t{c.saved}}, {"MaxButton", c.maxButton}}));
    EXPECT_EQ(rig.s().WindowState, c.loaded);
    EXPECT_EQ(rig.host.Calls("ParentWindowState"), c.parentStates);
  }
}

TEST_F(SkinControlTest, SaveWritesOnlyWhatDiffersFromTheDefaults) {
  Load(Bag({{"Style", int32_t{1}}}));
  const PropertyBag bag = control.UserControl_WriteProperties();
  // A missing custom colour loads as the real button face, no longer the system colour.
  std::vector<std::string> keys;
  for (const auto& e : bag.Entries()) keys.push_back(e.key);
  // Style is written because 1 differs from its default, and every other property that stayed at
  // its default is left out.
  EXPECT_EQ(keys, (std::vector<std::string>{"CustomBackColor", "Style"}));
}

TEST_F(SkinControlTest, MaximiseAndRestoreRoundTrip) {
  Load();
  const TwipsRect before = host.parent;
  // zrWindowState(false) toggles between normal and maximised; maximised fills 1024 × 738 pixels
  // at 15 twips a pixel, and menu items 0 and 2 swap their enabled states.
  control.zrWindowState(false);
  EXPECT_EQ(s().WindowState, 2);
  EXPECT_EQ(host.parent.Width, 1024 * 15);
  EXPECT_EQ(host.parent.Height, 738 * 15);
  EXPECT_TRUE(control.menu().Item(0)->Enabled);
  EXPECT_FALSE(control.menu().Item(2)->Enabled);
  control.zrWindowState(false);
  EXPECT_EQ(s().WindowState, 0);
  // R formats a rectangle as text, so the whole restored place is compared at once.
  EXPECT_EQ(host.FakeSkinHost::R(host.parent), host.FakeSkinHost::R(before));
  EXPECT_FALSE(control.menu().Item(0)->Enabled);
  EXPECT_TRUE(control.menu().Item(2)->Enabled);
}

TEST_F(SkinControlTest, RestoringACentredWindowCentresTheStoredSize) {
  host.startsCentred = true;
  Load();
  control.zrWindowState(false);
  control.zrWindowState(false);
  // Horizontally the stored 6000 width is centred: (1024 × 15 − 6000) / 2 = 4680.
  EXPECT_EQ(host.FakeSkinHost::R(host.parent), "4680,3510,6000,4500");
}

TEST_F(SkinControlTest, AFailingWorkAreaIsLoggedAndTheParentStays) {
  Load();
  host.failWorkArea = true;
  control.zrWindowState(false);
  // Trapped lists the procedure names reported through the trap; the failing work area is reported
  // once and the parent is never moved.
  EXPECT_EQ(Trapped(), (std::vector<std::string>{"TB_GetDesktopWorkArea"}));
  EXPECT_TRUE(host.Calls("MoveParent").empty());
}

TEST_F(SkinControlTest, SettersWithTheCurrentValueDoNothing) {
  Load();
  // These equal the values after a default load, so no host call is made; a changed Style repaints
  // from the start.
  control.ThemeColor(6);
  control.Style(0);
  control.IconSize(16);
  EXPECT_TRUE(host.calls.empty());
  control.Style(2);
  EXPECT_TRUE(host.Called("DrawTitleBarInitial"));
}

TEST_F(SkinControlTest, CustomBackColorRepaintsOnlyWhenShown) {
  Load();
  // While BackColorStyle is not 2 the colour is only stored; after switching to 2, each change
  // repaints the title bar.
  control.CustomBackColor(0x123456);
  EXPECT_TRUE(host.calls.empty());
  control.BackColorStyle(2);
  host.calls.clear();
  control.CustomBackColor(0x654321);
  EXPECT_TRUE(host.Called("DrawTitleBar"));
}

TEST(SkinControl, StyleBandGrowsAndShrinksTheParent) {
  SkinRig rig;
  rig.Load();
  std::vector<std::string> moves;
  // Keeps only the Move lines, then clears the call list so each step's moves are counted once.
  const auto record = [&] {
    for (const auto& line : rig.host.calls)
      if (line.rfind("Move", 0) == 0) moves.push_back(line);
    rig.host.calls.clear();
  };
  rig.host.calls.clear();
  // Style 0 without a band moves nothing; Style 1 grows the parent by 150 twips (4500 to 4650); a
  // repeat call moves nothing; Style 0 again shrinks it back.
  rig.control.StyleBandSetup(false);
  record();
  rig.s().Style = 1;
  rig.control.StyleBandSetup(true);
  EXPECT_TRUE(rig.s().m_blnStyleBand);
  record();
  rig.control.StyleBandSetup(true);  // already there
  record();
  rig.s().Style = 0;
  rig.control.StyleBandSetup(true);
  EXPECT_FALSE(rig.s().m_blnStyleBand);
  record();
  EXPECT_EQ(moves, (std::vector<std::string>{"MoveParent 1500,750,6000,4650",
                                             "MoveParent 1500,750,6000,4500"}));
}

TEST_F(SkinControlTest, AMaximisedWindowsBandGrowsTheRestoreRectangle) {
  Load();
  control.zrWindowState(false);
  host.calls.clear();
  s().Style = 1;
  control.StyleBandSetup(true);
  // While maximised, the band's 150 twips go into the restore rectangle and the parent stays put.
  EXPECT_EQ(s().m_rcRestore.Height, 4500 + 150);
  EXPECT_TRUE(host.Calls("MoveParent").empty());
}

TEST_F(SkinControlTest, RecolouringSparesGripsAndWindowColouredControls) {
  host.controls = {{"cmdOK", 0x8000000F, true},
                   {"textPwd", 0x80000005, false},
                   {"m_picRight", 0x8000000F, false},
                   {"lShow", 0x8000000F, false}};
  Load();
  s().ChangeAllBackgrounds = true;
  // Only cmdOK and lShow are recoloured, cmdOK is made graphical first, and 11259375 is 0xABCDEF
  // in decimal; textPwd and m_picRight keep their colours.
  control.AllBackgroundsSetup(0xABCDEF);
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"Graphical cmdOK", "ControlBackColor cmdOK 11259375",
                                      "ControlBackColor lShow 11259375"}));
}

TEST(SkinControl, ClosePaths) {
  struct Case {
    const char* name;
    bool closeButton;
    void (*act)(zrForms&);
    bool unloads, stopsHandling;
  };
  // Only the menu's close also stops message handling; the keyboard and window-manager paths
  // unload only when there is a close button, and F4 alone never unloads.
  const std::vector<Case> cases = {
      {"menu item close", true, [](zrForms& c) { c.mnuSyst_Click(4); }, true, true},
      {"Alt+F4", true, [](zrForms& c) { c.UserControl_KeyDown(115, 4); }, true, false},
      {"F4 alone", true, [](zrForms& c) { c.UserControl_KeyDown(115, 0); }, false, false},
      {"Alt+F4 without a close button", false, [](zrForms& c) { c.UserControl_KeyDown(115, 4); },
       false, false},
      {"the window manager's close", true,
       [](zrForms& c) { c.OnHookedMessage(true, WM_SYSCOMMAND, SC_CLOSE); }, true, false},
      {"the window manager's close without a close button", false,
       [](zrForms& c) { c.OnHookedMessage(true, WM_SYSCOMMAND, SC_CLOSE); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkinRig rig;
    rig.Load();
    rig.control.CloseButton(c.closeButton);
    rig.host.calls.clear();
    c.act(rig.control);
    EXPECT_EQ(rig.host.Called("UnloadParent"), c.unloads);
    EXPECT_EQ(rig.s().m_blnAlive, !c.stopsHandling);
  }
}

TEST_F(SkinControlTest, NoMessageIsHandledOnceClosing) {
  Load();
  control.mnuSyst_Click(4);
  host.calls.clear();
  // After the menu close, activation and colour-change messages make no host call and do not mark
  // the window active.
  control.OnHookedMessage(true, WM_ACTIVATE, 1);
  control.OnHookedMessage(true, WM_SYSCOLORCHANGE, 0);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_FALSE(s().m_blnActive);
}

TEST_F(SkinControlTest, ActivationRecoloursAndRepaints) {
  Load();
  // Activation marks the window active and repaints the title without forcing back colours, while
  // a system colour change forces them.
  control.OnHookedMessage(true, WM_ACTIVATE, 1);
  EXPECT_TRUE(s().m_blnActive);
  EXPECT_TRUE(host.Called("DrawTitleBar"));
  EXPECT_TRUE(host.Calls("BackColor").empty());  // not forced
  host.calls.clear();
  control.OnHookedMessage(true, WM_SYSCOLORCHANGE, 0);
  EXPECT_FALSE(host.Calls("BackColor").empty());  // forced
}

TEST_F(SkinControlTest, MouseLeaveIsAskedForOnceAndTakesHoverAway) {
  Load();
  // Two moves ask for one leave notice; the leave clears the hover flag and ends with a title
  // repaint.
  control.OnHookedMessage(false, WM_MOUSEMOVE, 0);
  control.OnHookedMessage(false, WM_MOUSEMOVE, 0);
  EXPECT_EQ(host.Calls("TrackMouseLeave").size(), 1u);
  control.OnHookedMessage(false, WM_MOUSELEAVE, 0);
  EXPECT_FALSE(s().m_blnMouseIn);
  EXPECT_EQ(host.calls.back(), "DrawTitleBar");
}

TEST_F(SkinControlTest, AddedMenuItemsRaiseMenuItemSelected) {
  Load();
  control.menu().FormMenuAdd("Extra");
  // The added item takes index 5, and clicking it raises MenuItemSelected with that index and its
  // caption.
  control.mnuSyst_Click(5);
  EXPECT_EQ(events, (std::vector<std::string>{"MenuItemSelected 5 Extra"}));
}

TEST_F(SkinControlTest, EndStopsHandlingAndUnhooks) {
  Load();
  // Terminating makes exactly one host call, the unhook, and stops handling.
  control.UserControl_Terminate();
  EXPECT_FALSE(s().m_blnAlive);
  EXPECT_EQ(host.calls, (std::vector<std::string>{"Unhook"}));
}

}  // namespace
