/*
 * Tests how the skin control's properties are saved and loaded. PropertyBag parses and emits a
 * line-based key = value text form whose suffixes give each value's type. ReadProperties,
 * WriteProperties, InitProperties and LoadedStateSetup move values between a bag and a State. The
 * helpers give a Translate callback for system colour references, a parser that turns any error
 * into a test failure, and a State that writes all fourteen keys. The tests cover defaults,
 * writing order, round trips through text, errors with their line numbers, and a type mismatch
 * that stops reading partway.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "skin/Properties.h"
#include "skin/PropertyBag.h"

using namespace varnok::skin;

namespace {

// The real colour Translate gives for 0x8000000F; tests compare against it to see that a reference
// was translated rather than stored as is.
constexpr uint32_t kButtonFace = 0xD8E9EC;

// The desktop's button face is a real colour; any other system colour cannot be translated.
uint32_t Translate(uint32_t colour) {
  if (colour == 0x8000000F) return kButtonFace;
  // Any other value with bit 31 set, such as 0x80000005, gives 0xFFFFFFFF; an ordinary colour such
  // as 0x102030 has bit 31 clear and comes back unchanged.
  return (colour & 0x80000000) != 0 ? 0xFFFFFFFF : colour;
}

// A parse error is reported with its line and reason, and an empty bag is returned so the test
// keeps running and fails on its own expectations too.
PropertyBag Parsed(std::string_view text) {
  auto parsed = PropertyBag::Parse(text);
  if (auto* error = std::get_if<BagError>(&parsed)) {
    ADD_FAILURE() << "line " << error->line << ": " << error->reason;
    return {};
  }
  return std::get<PropertyBag>(parsed);
}

// Keeps the bag's entry order, so a test can check the order WriteProperties wrote the keys in.
std::vector<std::string> Keys(const PropertyBag& bag) {
  std::vector<std::string> keys;
  for (const auto& entry : bag.Entries()) keys.push_back(entry.key);
  return keys;
}

// Every property away from its default.
State Changed() {
  State s;
  s.ColorFrom = 0x102030;
  // A reference with bit 31 set, used to check that reading stores it as given and does not
  // translate it.
  s.ColorTo = 0x80000005;
  s.ThemeColor = 5;
  s.BackColorStyle = 2;
  s.BorderStyle = 0;
  s.CloseButton = false;
  s.MaxButton = false;
  s.MinButton = false;
  s.WindowState = 1;
  s.CustomBackColor = 0xFFFFFF;
  s.Style = 1;
  s.IconSize = 32;
  s.ChangeAllBackgrounds = true;
  s.TitleBarShadow = false;
  return s;
}

}  // namespace

// '#' lines and blank lines are skipped, CRLF and surrounding spaces and tabs are trimmed, and
// spaces around '=' are optional. A trailing & marks a 32-bit value, % a 16-bit one, and True or
// False a flag. &H...& is hex, and the lower-case 'f' shows hex digits in either case are read.
TEST(SkinPropertyBag, TextFormReadsEveryType) {
  const PropertyBag bag = Parsed(
      "# the logon dialog\r\n"
      "\n"
      "  ColorFrom=&H8000000f&\t\r\n"
      "WindowState = -2&\n"
      "IconSize = -32768%\n"
      "MaxButton = False");
  EXPECT_EQ(bag.Read<int32_t>("ColorFrom", 0), static_cast<int32_t>(0x8000000F));
  EXPECT_EQ(bag.Read<int32_t>("WindowState", 0), -2);
  EXPECT_EQ(bag.Read<int16_t>("IconSize", 0), -32768);
  EXPECT_EQ(bag.Read<bool>("MaxButton", true), false);
  // A missing key gives the supplied default, while a key holding another type gives nullopt.
  EXPECT_EQ(bag.Read<bool>("Missing", true), true);
  // Reading is strict about types: a 16-bit value is no 32-bit one, nor a flag.
  EXPECT_EQ(bag.Read<int32_t>("IconSize", 0), std::nullopt);
  EXPECT_EQ(bag.Read<bool>("WindowState", false), std::nullopt);
}

// The 32-bit values written here come out as eight hex digits between &H and &, the 16-bit one in
// decimal with %, and flags as True or False.
TEST(SkinPropertyBag, TextFormWritesColoursInHex) {
  PropertyBag bag;
  bag.Write("ColorFrom", static_cast<int32_t>(0x8000000F));
  bag.Write("Big", int32_t{65536});
  bag.Write("Style", int32_t{65535});
  bag.Write("IconSize", int16_t{-5});
  bag.Write("TitleBarShadow", false);
  // Writing an existing key replaces its value at its first position, so Style's 65535 is gone and
  // no second Style line appears.
  bag.Write("Style", int32_t{-1});  // keeps its place
  EXPECT_EQ(bag.Text(),
            "ColorFrom = &H8000000F&\n"
            "Big = &H00010000&\n"
            "Style = &HFFFFFFFF&\n"
            "IconSize = -5%\n"
            "TitleBarShadow = False\n");
  // Parsing the written text gives an equal bag, so the hex form reads back as the same signed
  // values, e.g. &HFFFFFFFF& as -1.
  EXPECT_EQ(Parsed(bag.Text()), bag);
}

TEST(SkinPropertyBag, MalformedLineIsAnError) {
  struct Case {
    std::string text;
    BagError error;
  };
  // Each case gives the exact BagError: the 1-based line and the reason. A key may not start with
  // a digit or contain a space. A value needs a suffix, and a fraction, a leading '+' or a number
  // outside the 32-bit (&) or 16-bit (%) range is rejected. Hex needs one to eight hex digits. A
  // repeated key is reported at its second line, and blank lines still count toward that number.
  const Case cases[] = {
      {"Style 1&", {1, "no \"=\" after the key"}},
      {"Style = 1&\n = 1&", {2, "not a key: \"\""}},
      {"1Style = 1&", {1, "not a key: \"1Style\""}},
      {"Sty le = 1&", {1, "not a key: \"Sty le\""}},
      {"Style = 1", {1, "not a value: \"1\""}},
      {"Style = 1.5&", {1, "not a value: \"1.5&\""}},
      {"Style = +1&", {1, "not a value: \"+1&\""}},
      {"Style = 2147483648&", {1, "not a value: \"2147483648&\""}},
      {"IconSize = 32768%", {1, "not a value: \"32768%\""}},
      {"Style = &H100000000&", {1, "not a value: \"&H100000000&\""}},
      {"Style = &HG&", {1, "not a value: \"&HG&\""}},
      {"Style = &H&", {1, "not a value: \"&H&\""}},
      {"Style = -&", {1, "not a value: \"-&\""}},
      {"MaxButton = true", {1, "not a value: \"true\""}},
      {"MaxButton = ", {1, "not a value: \"\""}},
      {"Style = 1&\n\nStyle = 2&", {3, "key given twice: \"Style\""}},
  };
  for (const Case& c : cases) {
    auto parsed = PropertyBag::Parse(c.text);
    // ASSERT stops at the first text that parses, since std::get on a bag would throw.
    ASSERT_TRUE(std::holds_alternative<BagError>(parsed)) << c.text;
    EXPECT_EQ(std::get<BagError>(parsed), c.error) << c.text;
  }
}

TEST(SkinProperties, EmptyBagGivesTheDefaults) {
  // Starting from Changed() shows that reading an empty bag resets every field to its default
  // rather than leaving it alone, and reports no fault.
  State s = Changed();
  EXPECT_EQ(ReadProperties(s, PropertyBag(), Translate), std::nullopt);
  EXPECT_EQ(s.WindowState, 0);
  EXPECT_EQ(s.ColorFrom, 0x404080u);
  EXPECT_EQ(s.ColorTo, 0xC0E0FFu);
  EXPECT_EQ(s.ThemeColor, 6);
  EXPECT_EQ(s.BackColorStyle, 0);
  EXPECT_EQ(s.BorderStyle, 1);
  EXPECT_TRUE(s.CloseButton && s.MaxButton && s.MinButton);
  EXPECT_EQ(s.CustomBackColor, kButtonFace);  // the real colour, not the reference
  EXPECT_EQ(s.Style, 0);
  EXPECT_EQ(s.IconSize, 16);
  EXPECT_FALSE(s.ChangeAllBackgrounds);
  EXPECT_TRUE(s.TitleBarShadow);
  // So a control loaded from an empty bag saves its background colour as a real colour.
  EXPECT_EQ(WriteProperties(s).Text(), "CustomBackColor = &H00D8E9EC&\n");
}

TEST(SkinProperties, EveryKeyChangedRoundTripsInWritingOrder) {
  // The key order comes from WriteProperties, not from the order Changed() sets the fields.
  const PropertyBag bag = WriteProperties(Changed());
  EXPECT_EQ(Keys(bag),
            (std::vector<std::string>{"ColorFrom", "ColorTo", "ThemeColor", "BackColorStyle",
                                      "BorderStyle", "CloseButton", "MaxButton", "MinButton",
                                      "WindowState", "CustomBackColor", "Style", "IconSize",
                                      "ChangeAllBackgrounds", "TitleBarShadow"}));
  State read;
  ASSERT_EQ(ReadProperties(read, Parsed(bag.Text()), Translate), std::nullopt);
  // Writing the read State gives the same bag back, so every key survives text, parsing and
  // reading.
  EXPECT_EQ(WriteProperties(read), bag);
  EXPECT_EQ(read.ColorTo, 0x80000005u);  // a stored system colour stays a reference
  EXPECT_EQ(read.IconSize, 32);
  EXPECT_EQ(read.WindowState, 1);
}

TEST(SkinProperties, OnlyKeysAwayFromTheirDefaultAreWritten) {
  struct Case {
    std::function<void(State&)> change;
    std::string text;
  };
  // Each case starts from a default State and changes one field; only that key is written, and an
  // unchanged State writes nothing. ColorFrom one step off its default counts as changed.
  // kButtonFace is written because it differs from the untranslated default.
  const Case cases[] = {
      {[](State&) {}, ""},
      {[](State& s) { s.WindowState = 2; }, "WindowState = 2&\n"},
      {[](State& s) { s.ColorFrom = 0x404081; }, "ColorFrom = &H00404081&\n"},
      {[](State& s) { s.ThemeColor = 0; }, "ThemeColor = 0&\n"},
      {[](State& s) { s.BorderStyle = 2; }, "BorderStyle = 2&\n"},
      {[](State& s) { s.MinButton = false; }, "MinButton = False\n"},
      {[](State& s) { s.CustomBackColor = kButtonFace; }, "CustomBackColor = &H00D8E9EC&\n"},
      {[](State& s) { s.IconSize = 24; }, "IconSize = 24%\n"},
      {[](State& s) { s.ChangeAllBackgrounds = true; }, "ChangeAllBackgrounds = True\n"},
      {[](State& s) { s.TitleBarShadow = false; }, "TitleBarShadow = False\n"},
  };
  for (const Case& c : cases) {
    State s;
    c.change(s);
    EXPECT_EQ(WriteProperties(s).Text(), c.text);
  }
}

TEST(SkinProperties, ValueOfAnotherTypeStopsTheReading) {
  State s;
  s.TitleBarShadow = false;
  const auto fault =
      ReadProperties(s, Parsed("Style = 1&\nIconSize = 24&\nTitleBarShadow = True\n"), Translate);
  EXPECT_EQ(fault, (Fault{kErrTypeMismatch, "Type mismatch", "UserControl_ReadProperties"}));
  EXPECT_EQ(s.Style, 1);           // read before IconSize
  EXPECT_EQ(s.IconSize, 16);       // untouched
  EXPECT_FALSE(s.TitleBarShadow);  // never reached
}

TEST(SkinProperties, LoadedStateFollowsTheProperties) {
  struct Case {
    bool maxButton;
    int32_t windowState, style;
    int32_t expectedState;
    bool styleBand;
  };
  // Without a maximise button, WindowState 1 or 2 becomes 0; with one it is kept. In these cases
  // m_blnStyleBand is set for Style 1 and cleared for Style 0. Each case also checks that
  // m_blnAlive is set and m_intPressedButton is reset to -1.
  const Case cases[] = {
      {true, 2, 0, 2, false},
      {false, 2, 0, 0, false},  // no maximise button, so never maximised
      {false, 1, 1, 0, true},
      {true, 1, 1, 1, true},
  };
  for (const Case& c : cases) {
    State s;
    s.MaxButton = c.maxButton;
    s.WindowState = c.windowState;
    s.Style = c.style;
    // Starting from the opposite value shows that LoadedStateSetup writes the flag rather than
    // keeping it.
    s.m_blnStyleBand = !c.styleBand;
    LoadedStateSetup(s);
    EXPECT_EQ(s.WindowState, c.expectedState);
    EXPECT_EQ(s.m_blnStyleBand, c.styleBand);
    EXPECT_TRUE(s.m_blnAlive);
    EXPECT_EQ(s.m_intPressedButton, -1);
  }
}

TEST(SkinProperties, FirstPlacement) {
  State s = Changed();
  s.m_blnStyleBand = true;
  // Starting from Changed() shows that InitProperties sets its values whatever the earlier state,
  // and resets the remaining fields to their defaults.
  InitProperties(s, Translate, "设置", false);
  EXPECT_EQ(s.ThemeColor, 0);  // a fixed scheme, unlike a bag without the key
  EXPECT_EQ(s.m_lngTitleBarHeight, 30);
  EXPECT_EQ(s.CustomBackColor, kButtonFace);
  EXPECT_EQ(s.m_strCaption, "设置");
  EXPECT_FALSE(s.m_blnMoveable);
  EXPECT_FALSE(s.m_blnStyleBand);
  // Everything else is at its default, so only the scheme and the real background are saved.
  EXPECT_EQ(WriteProperties(s).Text(), "ThemeColor = 0&\nCustomBackColor = &H00D8E9EC&\n");
}
