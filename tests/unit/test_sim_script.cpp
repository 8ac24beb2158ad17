/*
 * Checks the text helpers of the simulation scripts: splitting a script line into words, quoting
 * text so it splits back unchanged, reading form.control paths and key combinations, and showing
 * registry data and colours the way transcripts print them. Each test feeds a table of inputs
 * straight to one helper and compares the output.
 */
#include <gtest/gtest.h>

#include "platform/Keys.h"
#include "platform/sim/KeyCombo.h"
#include "platform/sim/Script.h"
#include "platform/sim/SimForm.h"
#include "platform/sim/SimRegistry.h"
#include "platform/sim/Transcript.h"

using namespace varnok::sim;

TEST(SimScript, SplitsWordsAndTexts) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"start", {"start"}},
      {"  tick\t100  ", {"tick", "100"}},
      {"type frmLogon.textPwd \"a b\"", {"type", "frmLogon.textPwd", "a b"}},
      {R"(usb plug "USB\\VID_1&PID_2\\3")", {"usb", "plug", R"(USB\VID_1&PID_2\3)"}},
      {R"(foreign "say \"hi\" # not a comment")", {"foreign", R"(say "hi" # not a comment)"}},
      {"ok # pressed", {"ok"}},
      {"# only a comment", {}},
      {"type f.c \"\"", {"type", "f.c", ""}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& w : SplitLine(c.line)) got.push_back(w.text);
    EXPECT_EQ(got, c.words) << c.line;
  }
}

// An unclosed quote, an unknown escape such as \n, and a lone backslash at the very end all throw
// ScriptError.
TEST(SimScript, RejectsBrokenTexts) {
  for (const char* line : {"type f.c \"open", "type f.c \"bad \\n escape\"", "x \"\\"})
    EXPECT_THROW(SplitLine(line), ScriptError) << line;
}

TEST(SimScript, QuoteRoundTripsThroughSplit) {
  for (const char* text : {"", "plain", "say \"hi\"", R"(back\slash)", "提示"})
    EXPECT_EQ(SplitLine("x " + Quote(text)).at(1).text, text);
}

// The form is the part before the dot and the control the part after it, parentheses kept; no dot
// or an empty side is refused.
TEST(SimScript, ControlPaths) {
  EXPECT_EQ(ParseControlPath("frmMain.ComboKey(3)")->control, "ComboKey(3)");
  EXPECT_EQ(ParseControlPath("frmMain.ComboKey(3)")->form, "frmMain");
  for (const char* bad : {"frmMain", ".x", "frmMain."}) EXPECT_FALSE(ParseControlPath(bad)) << bad;
}

// Modifiers must come before the key, function keys run F1 to F12 without leading zeros, names are
// case-sensitive and VK=n takes 1 to 255. HotKeyModifiers turns the held modifier keys into flags:
// Ctrl+Alt+Shift gives 7.
TEST(SimScript, KeyCombos) {
  using namespace varnok::platform;
  struct Case {
    const char* text;
    std::vector<uint32_t> modifiers;
    uint32_t key;
    uint32_t hotKeyModifiers;
  } cases[] = {
      {"F1", {}, VK_F1, 0},
      {"F12", {}, VK_F12, 0},
      {"Alt+Tab", {VK_MENU}, VK_TAB, MOD_ALT},
      {"Ctrl+Alt+Shift+F2", {VK_CONTROL, VK_MENU, VK_SHIFT}, VK_F1 + 1, 7},
      {"Win+D", {VK_LWIN}, VK_A + 3, MOD_WIN},
      {"Shift+9", {VK_SHIFT}, VK_0 + 9, MOD_SHIFT},
      {"LWin", {}, VK_LWIN, 0},
      {"Ctrl+Esc", {VK_CONTROL}, VK_ESCAPE, MOD_CONTROL},
      {"VK=255", {}, VK_UNMAPPED, 0},
      {"Alt+Sleep", {VK_MENU}, VK_SLEEP, MOD_ALT},
  };
  for (const auto& c : cases) {
    const auto combo = ParseKeyCombo(c.text);
    ASSERT_TRUE(combo) << c.text;
    EXPECT_EQ(combo->modifiers, c.modifiers) << c.text;
    EXPECT_EQ(combo->key, c.key) << c.text;
    EXPECT_EQ(HotKeyModifiers(combo->modifiers), c.hotKeyModifiers) << c.text;
  }
  for (const char* bad : {"", "F0", "F13", "F01", "f1", "Tab+Alt", "Alt+", "Hyper+A", "VK=0",
                          "VK=256", "VK=1x", "AB"})
    EXPECT_FALSE(ParseKeyCombo(bad)) << bad;
}

// Only Shift, Ctrl and Alt add to the mask; Win and ordinary keys add nothing.
TEST(SimScript, ShiftMaskOfHeldKeys) {
  using namespace varnok::platform;
  EXPECT_EQ(ShiftMask({}), 0);
  EXPECT_EQ(ShiftMask({VK_SHIFT, VK_A}), vbShiftMask);
  EXPECT_EQ(ShiftMask({VK_MENU, VK_CONTROL, VK_SHIFT, VK_LWIN}),
            vbShiftMask | vbCtrlMask | vbAltMask);
}

// Strings show without their terminating zero, also when written without one; a multi-string keeps
// its inner zeros and loses only the final one; a DWORD or any other type shows as spaced hex
// bytes.
TEST(SimScript, RegistryDataAsTranscriptsShowIt) {
  using namespace varnok::platform;
  struct Case {
    uint32_t type;
    std::vector<uint8_t> bytes;
    std::string shown;
  } cases[] = {
      {REG_SZ, {'a', 'b', 0}, "ab"},
      {REG_SZ, {0}, ""},
      {REG_SZ, {'a', 'b'}, "ab"},  // written without its zero
      {REG_EXPAND_SZ, {'%', 'X', '%', 0}, "%X%"},
      {REG_MULTI_SZ, {'a', 0, 'b', 0, 0}, std::string("a\0b\0", 4)},
      {REG_DWORD, {0xFF, 0x00, 0x0A, 0x10}, "FF 00 0A 10"},
      {REG_BINARY, {}, ""},
      {REG_NONE, {'a', 0}, "61 00"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShowData(RegValue{c.type, c.bytes}), c.shown) << c.type;
  // Quote writes an embedded zero as \0, so such text survives a transcript line.
  EXPECT_EQ(Quote(std::string("a\0b", 3)), "\"a\\0b\"");
}

TEST(SimScript, ColorsAsRedGreenBlue) {
  // The text is red, green, blue in that order while the number keeps red in its low byte:
  // 0xFF0000 has FF in the blue place and shows as #0000FF.
  EXPECT_EQ(ColorText(varnok::platform::RGB(0x12, 0xAB, 0xEF)), "#12ABEF");
  EXPECT_EQ(ColorText(0xFF0000), "#0000FF");
}
