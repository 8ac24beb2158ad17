#include <gtest/gtest.h>

#include "platform/qt/VirtualKeys.h"

// X keysyms reach the keyboard filter and the logon key as virtual-key codes; a key
// the filter must catch that maps to 0 would pass it unseen.
TEST(VirtualKeys, KeysymsTheLogicDependsOn) {
  struct Case {
    uint32_t keysym;
    int vk;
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
      {0xfe03, 0, "ISO_Level3_Shift"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(varnok::platform::VirtualKeyFromKeysym(c.keysym), c.vk) << c.what;
}
