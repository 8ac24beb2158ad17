#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hotkeys/HotKeyText.h"
#include "platform/Keys.h"
#include "platform/qt/VirtualKeys.h"

namespace {

using varnok::platform::KeysymsOfVirtualKey;
using varnok::platform::VirtualKeyFromKeysym;
using varnok::platform::VK_UNMAPPED;

bool Has(const std::vector<uint32_t>& keysyms, uint32_t keysym) {
  return std::find(keysyms.begin(), keysyms.end(), keysym) != keysyms.end();
}

}  // namespace

// X keysyms reach the keyboard filter and the logon key as virtual-key codes; a key
// the filter must catch that maps to VK_UNMAPPED would pass it unseen.
TEST(VirtualKeys, KeysymsTheLogicDependsOn) {
  struct Case {
    uint32_t keysym;
    uint32_t vk;
    const char* what;
  } cases[] = {
      {0x61, 'A', "a"},
      {0x41, 'A', "A"},
      {0x7a, 'Z', "z"},
      {0x30, '0', "0"},
      {0x39, '9', "9"},
      {0xffbe, 0x70, "F1"},
      {0xffc9, 0x7b, "F12"},
      {0xffc1, 0x73, "F4"},
      {0xffd5, 0x87, "F24"},
      {0xffb0, 0x60, "KP_0"},
      {0xff09, 0x09, "Tab"},
      {0xfe20, 0x09, "Shift+Tab"},
      {0xff1b, 0x1b, "Escape"},
      {0xff0d, 0x0d, "Return"},
      {0xffe3, 0x11, "Control_L"},
      {0xffe4, 0x11, "Control_R"},
      {0xffe9, 0x12, "Alt_L"},
      {0xffe1, 0x10, "Shift_L"},
      {0xffeb, 0x5b, "Super_L"},
      {0xffec, 0x5c, "Super_R"},
      {0xff67, 0x5d, "Menu"},
      {0x1008ff2f, 0x5f, "XF86Sleep"},
      {0xff63, 0x2d, "Insert"},
      {0xffff, 0x2e, "Delete"},
      {0x20, 0x20, "space"},
      // Keys without a code of their own arrive as VK_UNMAPPED, never as 0.
      {0xfe03, VK_UNMAPPED, "ISO_Level3_Shift"},
      {0x1008ff11, VK_UNMAPPED, "XF86AudioLowerVolume"},
      {0, VK_UNMAPPED, "NoSymbol"},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromKeysym(c.keysym), c.vk) << c.what;
}

// A global hot key is grabbed on the keys whose keysyms its code names: every key a stored
// hot-key text can name has at least its own keysym.
TEST(VirtualKeys, EveryHotKeyNameHasItsKeysym) {
  struct Case {
    std::string name;
    uint32_t keysym;
  };
  std::vector<Case> cases = {{"Insert", 0xff63}, {"Delete", 0xffff}};
  for (int i = 1; i <= 12; ++i) cases.push_back({"F" + std::to_string(i), 0xffbeu + i - 1});
  for (char c = 'A'; c <= 'Z'; ++c) cases.push_back({std::string(1, c), uint32_t(c - 'A' + 'a')});
  for (char c = '0'; c <= '9'; ++c) cases.push_back({std::string(1, c), uint32_t(c)});
  for (const Case& c : cases) {
    const auto vk = static_cast<uint32_t>(varnok::hotkeys::GetKeyCode(c.name));
    EXPECT_TRUE(Has(KeysymsOfVirtualKey(vk), c.keysym)) << c.name;
  }
}

// Both directions agree: each keysym of a code translates back to that code, and each
// keysym the table knows is among the keysyms of its code.
TEST(VirtualKeys, RoundTrip) {
  for (uint32_t vk = 0; vk < 256; ++vk)
    for (uint32_t keysym : KeysymsOfVirtualKey(vk))
      EXPECT_EQ(VirtualKeyFromKeysym(keysym), vk)
          << std::hex << "vk 0x" << vk << " keysym 0x" << keysym;
  for (uint32_t keysym = 0; keysym < 0x10000; ++keysym) {
    if (const uint32_t vk = VirtualKeyFromKeysym(keysym); vk != VK_UNMAPPED) {
      EXPECT_TRUE(Has(KeysymsOfVirtualKey(vk), keysym)) << std::hex << "keysym 0x" << keysym;
    }
  }
  EXPECT_TRUE(KeysymsOfVirtualKey(0).empty()) << "0 is no key";
  EXPECT_TRUE(KeysymsOfVirtualKey(VK_UNMAPPED).empty());
  EXPECT_TRUE(KeysymsOfVirtualKey(0xE5).empty()) << "a code the table has no key for";
}
