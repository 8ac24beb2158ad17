#include "platform/qt/VirtualKeys.h"

#include <array>
#include <utility>

namespace varnok::platform {

int VirtualKeyFromKeysym(std::uint32_t ks) {
  if (ks >= 'a' && ks <= 'z') return static_cast<int>(ks - 'a' + 'A');
  if ((ks >= 'A' && ks <= 'Z') || (ks >= '0' && ks <= '9')) return static_cast<int>(ks);
  if (ks >= 0xffbe && ks <= 0xffd5) return static_cast<int>(0x70 + (ks - 0xffbe));  // F1-F24
  if (ks >= 0xffb0 && ks <= 0xffb9) return static_cast<int>(0x60 + (ks - 0xffb0));  // KP_0-9

  static constexpr std::array<std::pair<std::uint32_t, int>, 48> table{{
      {0xff08, 0x08},      // BackSpace
      {0xff09, 0x09},      // Tab
      {0xfe20, 0x09},      // ISO_Left_Tab (Shift+Tab)
      {0xff0d, 0x0d},      // Return
      {0xff8d, 0x0d},      // KP_Enter
      {0xffe1, 0x10},      // Shift_L
      {0xffe2, 0x10},      // Shift_R
      {0xffe3, 0x11},      // Control_L
      {0xffe4, 0x11},      // Control_R
      {0xffe9, 0x12},      // Alt_L
      {0xffea, 0x12},      // Alt_R
      {0xff13, 0x13},      // Pause
      {0xffe5, 0x14},      // Caps_Lock
      {0xff1b, 0x1b},      // Escape
      {0x0020, 0x20},      // space
      {0xff55, 0x21},      // Prior
      {0xff56, 0x22},      // Next
      {0xff57, 0x23},      // End
      {0xff50, 0x24},      // Home
      {0xff51, 0x25},      // Left
      {0xff52, 0x26},      // Up
      {0xff53, 0x27},      // Right
      {0xff54, 0x28},      // Down
      {0xff61, 0x2c},      // Print
      {0xff63, 0x2d},      // Insert
      {0xffff, 0x2e},      // Delete
      {0xffeb, 0x5b},      // Super_L
      {0xffec, 0x5c},      // Super_R
      {0xff67, 0x5d},      // Menu
      {0x1008ff2f, 0x5f},  // XF86Sleep
      {0xffaa, 0x6a},      // KP_Multiply
      {0xffab, 0x6b},      // KP_Add
      {0xffad, 0x6d},      // KP_Subtract
      {0xffae, 0x6e},      // KP_Decimal
      {0xffaf, 0x6f},      // KP_Divide
      {0xff7f, 0x90},      // Num_Lock
      {0xff14, 0x91},      // Scroll_Lock
      {0x003b, 0xba},      // semicolon
      {0x003d, 0xbb},      // equal
      {0x002c, 0xbc},      // comma
      {0x002d, 0xbd},      // minus
      {0x002e, 0xbe},      // period
      {0x002f, 0xbf},      // slash
      {0x0060, 0xc0},      // grave
      {0x005b, 0xdb},      // bracketleft
      {0x005c, 0xdc},      // backslash
      {0x005d, 0xdd},      // bracketright
      {0x0027, 0xde},      // apostrophe
  }};
  for (const auto& [keysym, vk] : table)
    if (keysym == ks) return vk;
  return 0;
}

}  // namespace varnok::platform
