/*
 * Tests how hotkey text is turned into key codes and back. GetKeyCode maps one key name to a code.
 * ComposeHotKey joins the four boxes (three modifiers, then the key) into text, a modifier sum and
 * a key code. SplitHotKey spreads text over the boxes, and composing what it split gives the same
 * text again.
 */
#include <gtest/gtest.h>

#include "hotkeys/HotKeyText.h"

using namespace varnok::hotkeys;

// Digits and letters give their uppercase ASCII code in either case, so "a" gives 65. F1 to F12
// and Insert/Delete match in any case. Alt, Ctrl and Shift match only in this exact case. Anything
// else gives 0, including "F13", "F01" and a trailing space, while "F" counts as a letter.
TEST(GetKeyCode, NamesAndCodes) {
  struct Case {
    const char* name;
    int32_t code;
  } cases[] = {
      {"0", 48},      {"9", 57},    {"A", 65},    {"a", 65},    {"z", 90},      {"F1", 112},
      {"f5", 116},    {"F12", 123}, {"f12", 123}, {"F10", 121}, {"Insert", 45}, {"insert", 45},
      {"DELETE", 46}, {"Alt", 1},   {"Ctrl", 2},  {"Shift", 4}, {"ctrl", 0},    {"ALT", 0},
      {"shift", 0},   {"None", 0},  {"", 0},      {"F0", 0},    {"F13", 0},     {"F01", 0},
      {"F", 70},      {"Home", 0},  {"F1 ", 0},   {"+", 0},     {"Tab", 0},     {"中", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(GetKeyCode(c.name), c.code) << '"' << c.name << '"';
}

// The modifier values add up: Alt 1 + Ctrl 2 + Shift 4 gives 7. Modifier boxes holding "None" are
// left out of the text, but the key box is always written, even when it holds "None".
TEST(ComposeHotKey, TextModifiersAndCode) {
  struct Case {
    HotKeyBoxes boxes;
    const char* text;
    int32_t modifiers, keyCode;
  } cases[] = {
      {{"Alt", "Ctrl", "Shift", "F1"}, "Alt+Ctrl+Shift+F1", 7, 112},
      {{"None", "None", "None", "F8"}, "F8", 0, 119},
      {{"Shift", "None", "Alt", "Q"}, "Shift+Alt+Q", 5, 81},
      {{"Ctrl", "Alt", "None", "F1"}, "Ctrl+Alt+F1", 3, 112},
      {{"Alt", "Alt", "None", "x"}, "Alt+Alt+x", 2, 88},  // a repeated flag adds twice
      {{"Ctrl", "None", "None", "None"}, "Ctrl+None", 2, 0},
      {{"None", "None", "None", "None"}, "None", 0, 0},
  };
  for (const auto& c : cases) {
    const ComposedHotKey k = ComposeHotKey(c.boxes);
    EXPECT_EQ(k.text, c.text);
    EXPECT_EQ(k.modifiers, c.modifiers) << c.text;
    EXPECT_EQ(k.keyCode, c.keyCode) << c.text;
  }
}

// With one to four pieces, the last piece goes to the key box and the pieces before it fill the
// modifier boxes from the left. Unused modifier boxes become "None". With no pieces or more than
// four, the boxes keep what they held.
TEST(SplitHotKey, BoxesByNumberOfPieces) {
  const HotKeyBoxes before{"Alt", "Ctrl", "Shift", "F2"};
  struct Case {
    const char* text;
    HotKeyBoxes after;
  } cases[] = {
      {"F8", {"None", "None", "None", "F8"}},
      {"Ctrl+F5", {"Ctrl", "None", "None", "F5"}},
      {"Shift+Alt+Q", {"Shift", "Alt", "None", "Q"}},
      {"Alt+Ctrl+Shift+F2", {"Alt", "Ctrl", "Shift", "F2"}},
      {"Ctrl+Alt+Shift+F9", {"Ctrl", "Alt", "Shift", "F9"}},
      {"", before},                       // no pieces: unchanged
      {"Alt+Ctrl+Shift+Alt+F1", before},  // five pieces: unchanged
      {"a+b+c+d+e+f", before},
      {"+", {"", "None", "None", ""}},  // pieces go in unchecked
      {"ctrl+中", {"ctrl", "None", "None", "中"}},
  };
  for (const auto& c : cases) {
    HotKeyBoxes boxes = before;
    SplitHotKey(c.text, boxes);
    EXPECT_EQ(boxes, c.after) << '"' << c.text << '"';
  }
}

TEST(SplitHotKey, ComposingWhatWasSplitGivesTheText) {
  for (const char* text : {"F8", "Ctrl+F5", "Shift+Alt+Q", "Alt+Ctrl+Shift+F1", "Alt+Alt+x"}) {
    HotKeyBoxes boxes{"Alt", "Ctrl", "Shift", "F1"};
    SplitHotKey(text, boxes);
    EXPECT_EQ(ComposeHotKey(boxes).text, text);
  }
}
