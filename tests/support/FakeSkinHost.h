// A window for the skin control that records, one line each, what the control asks of it,
// and a fixture that puts a control on it: a 400 x 300 pixel parent at (100, 50), 15 twips
// a pixel, a font whose "H" is 13 pixels high (a 31-pixel title bar).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "skin/ErrorLog.h"
#include "skin/Host.h"
#include "skin/zrForms.h"
#include "support/NullDesktop.h"

namespace varnok::fakes {

// Answers each Host query from a public field a test can set beforehand, and records each command
// the control sends as one line in calls through Say. Queries record nothing, so calls shows only
// what the control changed or asked to be done.
class FakeSkinHost : public skin::Host {
 public:
  // Lines in the order the calls arrived; SkinRig::Load clears it, so a test sees only what
  // follows loading.
  std::vector<std::string> calls;
  // In twips at 15 a pixel: 1500/15 = 100 and 750/15 = 50 place it at (100, 50), 6000/15 = 400 and
  // 4500/15 = 300 size it. MoveParent and StartParentMove overwrite it, and the scale and control
  // sizes below follow it.
  skin::TwipsRect parent{1500, 750, 6000, 4500};
  // Returned by ParentWindowState; SetParentWindowState changes it and records the new value.
  int32_t parentState = 0;
  bool startsCentred = false;
  // Set to make DesktopWorkArea throw a runtime_error, so a test can see how the control copes
  // with a failing host call.
  bool failWorkArea = false;
  // ParentControls returns a copy; the two SetControl methods look entries up with at(), so an
  // index past the end throws out_of_range.
  std::vector<skin::ParentControl> controls;
  // Read with operator[], so a grip never set is inserted with 0 and GripPointer returns the
  // pointer whose value is 0.
  std::map<skin::Grip, int16_t> gripPointer;
  // The parent's new place after the window manager's move loop.
  std::optional<skin::TwipsRect> movedTo;

  void Say(std::string line) { calls.push_back(std::move(line)); }
  // Formats a rectangle as "Left,Top,Width,Height"; the default parent gives "1500,750,6000,4500".
  static std::string R(const skin::TwipsRect& r) {
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Width) +
           "," + std::to_string(r.Height);
  }
  // Any grip other than Right is written as "bottom".
  static std::string G(skin::Grip g) { return g == skin::Grip::Right ? "right" : "bottom"; }
  // Matches a whole recorded line exactly, not a part of one.
  bool Called(const std::string& line) const {
    return std::find(calls.begin(), calls.end(), line) != calls.end();
  }
  // The recorded lines that start with `prefix`.
  std::vector<std::string> Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    // rfind with start position 0 can only match at the beginning, so this is a starts-with test.
    for (const auto& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }

  platform::WindowHandle ParentWindow() override { return 7; }
  std::string ParentCaption() override { return "登陆验证"; }
  bool ParentHasIcon() override { return true; }
  skin::TwipsRect ParentRect() override { return parent; }
  void MoveParent(const skin::TwipsRect& r) override {
    parent = r;
    Say("MoveParent " + R(r));
  }
  // The scale sizes equal the twip sizes, so the parent's inner scale is twips.
  int32_t ParentScaleWidth() override { return parent.Width; }
  int32_t ParentScaleHeight() override { return parent.Height; }
  int32_t ParentWindowState() override { return parentState; }
  void SetParentWindowState(int32_t s) override {
    parentState = s;
    Say("ParentWindowState " + std::to_string(s));
  }
  bool ParentStartsCentred() override { return startsCentred; }
  void RepaintParent() override { Say("RepaintParent"); }
  void UnloadParent() override { Say("UnloadParent"); }
  // The window manager's move loop is simulated as ending at once: the parent jumps to movedTo
  // when it is set and stays put otherwise.
  void StartParentMove() override {
    Say("StartParentMove");
    if (movedTo) parent = *movedTo;
  }
  int32_t TwipsPerPixelX() override { return 15; }
  int32_t TwipsPerPixelY() override { return 15; }
  // A 1024 x 768 pixel screen, given in twips.
  int32_t ScreenWidth() override { return 1024 * 15; }
  int32_t ScreenHeight() override { return 768 * 15; }
  // The same width as the screen in pixels, 30 less than its 768 height.
  skin::Rect DesktopWorkArea() override {
    if (failWorkArea) throw std::runtime_error("no work area");
    return {0, 0, 1024, 738};
  }
  // The parent's size in pixels: 6000/15 = 400 wide, 4500/15 = 300 high.
  int32_t ControlWidth() override { return parent.Width / 15; }
  int32_t ControlHeight() override { return parent.Height / 15; }
  void MoveControl(const skin::TwipsRect& r) override { Say("MoveControl " + R(r)); }
  void SetBackColor(uint32_t c) override { Say("BackColor " + std::to_string(c)); }
  // Every text is 13 high, whatever its content.
  double TextHeight(std::string_view) override { return 13; }
  void RedrawFromPainted() override { Say("Redraw"); }
  void SetPointer(platform::MousePointer shape) override {
    Say("Pointer " + std::to_string(static_cast<int>(shape)));
  }
  void SetToolTip(std::string_view text) override { Say("ToolTip " + std::string(text)); }
  std::vector<skin::ParentControl> ParentControls() override { return controls; }
  void SetControlGraphical(size_t i) override { Say("Graphical " + controls.at(i).name); }
  void SetControlBackColor(size_t i, uint32_t c) override {
    Say("ControlBackColor " + controls.at(i).name + " " + std::to_string(c));
  }
  void CreateGrips() override { Say("CreateGrips"); }
  void PlaceGrip(skin::Grip g, const skin::TwipsRect& r) override {
    Say("PlaceGrip " + G(g) + " " + R(r));
  }
  void PaintGrip(skin::Grip g, uint32_t) override { Say("PaintGrip " + G(g)); }
  void ShowGrips(bool v) override { Say(v ? "ShowGrips" : "HideGrips"); }
  platform::MousePointer GripPointer(skin::Grip g) override {
    // Returns the pointer that SetGripPointer last stored for this grip.
    return static_cast<platform::MousePointer>(gripPointer[g]);
  }
  void SetGripPointer(skin::Grip g, platform::MousePointer s) override {
    gripPointer[g] = static_cast<int16_t>(s);
    Say("GripPointer " + G(g) + " " + std::to_string(static_cast<int>(s)));
  }
  void PopupSystemMenu(int32_t x, int32_t y, int16_t item) override {
    Say("Popup " + std::to_string(x) + "," + std::to_string(y) + " default " +
        std::to_string(item));
  }
  void DrawTitleBarInitial() override { Say("DrawTitleBarInitial"); }
  void DrawTitleBar() override { Say("DrawTitleBar"); }
  void DrawCaptionBtns(int16_t look, int16_t index) override {
    Say("Btn " + std::to_string(index) + " look " + std::to_string(look));
  }
  void TrackMouseLeave() override { Say("TrackMouseLeave"); }
  // Writes the control's own messages, a bar, then the parent's messages; with both lists empty,
  // the line is "Hook |".
  void HookWindows(const std::vector<uint32_t>& own,
                   const std::vector<uint32_t>& parentMsgs) override {
    std::string line = "Hook";
    for (auto m : own) line += " " + std::to_string(m);
    line += " |";
    for (auto m : parentMsgs) line += " " + std::to_string(m);
    Say(line);
  }
  void UnhookWindows() override { Say("Unhook"); }
};

// Plain colours come back unchanged. Only the one system colour 0x8000000F has a value, and every
// other system colour has none.
class FakeSkinTheme : public platform::Theme {
 public:
  bool IsAppThemed() override { return false; }
  std::optional<std::string> ColorSchemeName(platform::WindowHandle) override {
    return std::nullopt;
  }
  std::optional<uint32_t> TranslateColor(uint32_t color) override {
    if ((color & platform::kSystemColorFlag) == 0) return color;
    if (color == 0x8000000F) return 0xD8E9EC;
    return std::nullopt;
  }
};

// The environment of an English system, and the error log's file as lines.
class FakeSkinProcess : public platform::Process {
 public:
  // The bytes of each AppendToFile call in order, whatever file was named.
  std::vector<std::string> appended;
  std::string ExeDirectory() const override { return "/opt/varnok"; }
  std::string ExeName() const override { return "varnok"; }
  bool PrevInstance() override { return false; }
  bool FileExists(std::string_view) const override { return false; }
  // Reports success, so the log believes its record was written.
  bool AppendToFile(std::string_view, std::string_view bytes) override {
    appended.emplace_back(bytes);
    return true;
  }
  // Only LANG has a value; every other variable reads as empty.
  std::string Environment(std::string_view name) const override {
    return name == "LANG" ? "en_GB.UTF-8" : "";
  }
  // Throws instead of ending, so a test can catch the end with EXPECT_THROW; it still never
  // returns normally.
  [[noreturn]] void EndProgram() override { throw std::logic_error("EndProgram"); }
};

// A control on the fake window, with every event it raises recorded.
struct SkinRig {
  FakeSkinHost host;
  FakeSkinTheme theme;
  FakeSkinProcess process;
  NullDesktop desktop;
  // Members are built in declaration order: log needs desktop and process, and control needs host,
  // theme, process and log. They must stay declared before their users.
  skin::ErrorLog log{desktop, process};
  skin::zrForms control{host, theme, process, log};
  // The names of the raised events in order; Load clears it.
  std::vector<std::string> events;

  // Each event handler records its name. MenuItemSelected also records its index and caption, as
  // in "MenuItemSelected 2 Close".
  SkinRig() {
    auto& e = control.events();
    e.Click = [this] { events.push_back("Click"); };
    e.DblClick = [this] { events.push_back("DblClick"); };
    e.MouseDown = [this](int16_t, int16_t, float, float) { events.push_back("MouseDown"); };
    e.MouseMove = [this](int16_t, int16_t, float, float) { events.push_back("MouseMove"); };
    e.MouseUp = [this](int16_t, int16_t, float, float) { events.push_back("MouseUp"); };
    e.zrCloseClick = [this] { events.push_back("zrCloseClick"); };
    e.ReSize = [this] { events.push_back("ReSize"); };
    e.MenuItemSelected = [this](int16_t i, const std::string& c) {
      events.push_back("MenuItemSelected " + std::to_string(i) + " " + c);
    };
  }
  // The handlers capture this, and control and log hold references to sibling members, so a copy
  // would keep pointing at the original.
  SkinRig(const SkinRig&) = delete;
  SkinRig& operator=(const SkinRig&) = delete;

  // Loads the control from a bag and forgets what loading asked for.
  void Load(const skin::PropertyBag& bag = {}) {
    // Loading itself makes host calls and may raise events; both lists are cleared so that
    // assertions see only later activity.
    control.UserControl_ReadProperties(bag);
    host.calls.clear();
    events.clear();
  }

  skin::State& s() { return control.state(); }

  // The error log's records' function fields, in order.
  std::vector<std::string> Trapped() const {
    std::vector<std::string> out;
    for (const auto& line : process.appended) {
      // Fields: time, number, description, module, function, ...
      size_t at = 0;
      // Each pass moves at just past the next "," separator, so after three passes it stands at
      // the start of the field that follows the third one.
      for (int i = 0; i < 3; ++i) at = line.find("\",\"", at) + 3;
      // The field runs up to the next double quote, which closes it.
      out.push_back(line.substr(at, line.find('"', at) - at));
    }
    return out;
  }
};

// Inherits the rig, so TEST_F bodies reach host, control, events and Load directly as members.
class SkinControlTest : public ::testing::Test, public SkinRig {};

}  // namespace varnok::fakes
