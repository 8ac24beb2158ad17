#include "platform/qt/VirtualKeys.h"

#include <array>

#include "platform/Keys.h"

namespace varnok::platform {

namespace {

// A run of keysyms that map one to one onto a run of codes.
struct Range {
  uint32_t firstKeysym;
  uint32_t lastKeysym;
  uint32_t firstVk;
};
constexpr std::array<Range, 5> kRanges{{
    {'a', 'z', VK_A},              // lower-case letters: the unshifted keysym of a letter key
    {'A', 'Z', VK_A},              // upper case, as a Caps Lock'ed or odd map may list it first
    {'0', '9', VK_0},              // digits
    {0xffbe, 0xffd5, VK_F1},       // F1 to F24
    {0xffb0, 0xffb9, VK_NUMPAD0},  // KP_0 to KP_9
}};

struct Single {
  uint32_t keysym;
  uint32_t vk;
};
constexpr std::array<Single, 48> kSingles{{
    {0xff08, VK_BACK},        // BackSpace
    {0xff09, VK_TAB},         // Tab
    {0xfe20, VK_TAB},         // ISO_Left_Tab (Shift+Tab)
    {0xff0d, VK_RETURN},      // Return
    {0xff8d, VK_RETURN},      // KP_Enter
    {0xffe1, VK_SHIFT},       // Shift_L
    {0xffe2, VK_SHIFT},       // Shift_R
    {0xffe3, VK_CONTROL},     // Control_L
    {0xffe4, VK_CONTROL},     // Control_R
    {0xffe9, VK_MENU},        // Alt_L
    {0xffea, VK_MENU},        // Alt_R
    {0xff13, VK_PAUSE},       // Pause
    {0xffe5, VK_CAPITAL},     // Caps_Lock
    {0xff1b, VK_ESCAPE},      // Escape
    {0x0020, VK_SPACE},       // space
    {0xff55, VK_PRIOR},       // Prior
    {0xff56, VK_NEXT},        // Next
    {0xff57, VK_END},         // End
    {0xff50, VK_HOME},        // Home
    {0xff51, VK_LEFT},        // Left
    {0xff52, VK_UP},          // Up
    {0xff53, VK_RIGHT},       // Right
    {0xff54, VK_DOWN},        // Down
    {0xff61, VK_SNAPSHOT},    // Print
    {0xff63, VK_INSERT},      // Insert
    {0xffff, VK_DELETE},      // Delete
    {0xffeb, VK_LWIN},        // Super_L
    {0xffec, VK_RWIN},        // Super_R
    {0xff67, VK_APPS},        // Menu
    {0x1008ff2f, VK_SLEEP},   // XF86Sleep
    {0xffaa, VK_MULTIPLY},    // KP_Multiply
    {0xffab, VK_ADD},         // KP_Add
    {0xffad, VK_SUBTRACT},    // KP_Subtract
    {0xffae, VK_DECIMAL},     // KP_Decimal
    {0xffaf, VK_DIVIDE},      // KP_Divide
    {0xff7f, VK_NUMLOCK},     // Num_Lock
    {0xff14, VK_SCROLL},      // Scroll_Lock
    {0x003b, VK_OEM_1},       // semicolon
    {0x003d, VK_OEM_PLUS},    // equal
    {0x002c, VK_OEM_COMMA},   // comma
    {0x002d, VK_OEM_MINUS},   // minus
    {0x002e, VK_OEM_PERIOD},  // period
    {0x002f, VK_OEM_2},       // slash
    {0x0060, VK_OEM_3},       // grave
    {0x005b, VK_OEM_4},       // bracketleft
    {0x005c, VK_OEM_5},       // backslash
    {0x005d, VK_OEM_6},       // bracketright
    {0x0027, VK_OEM_7},       // apostrophe
}};

}  // namespace

uint32_t VirtualKeyFromKeysym(uint32_t keysym) {
  for (const Range& r : kRanges)
    if (keysym >= r.firstKeysym && keysym <= r.lastKeysym)
      return r.firstVk + (keysym - r.firstKeysym);
  for (const Single& s : kSingles)
    if (s.keysym == keysym) return s.vk;
  return VK_UNMAPPED;
}

std::vector<uint32_t> KeysymsOfVirtualKey(uint32_t virtualKey) {
  std::vector<uint32_t> keysyms;
  if (virtualKey == 0 || virtualKey == VK_UNMAPPED) return keysyms;
  for (const Range& r : kRanges)
    if (virtualKey >= r.firstVk && virtualKey <= r.firstVk + (r.lastKeysym - r.firstKeysym))
      keysyms.push_back(r.firstKeysym + (virtualKey - r.firstVk));
  for (const Single& s : kSingles)
    if (s.vk == virtualKey) keysyms.push_back(s.keysym);
  return keysyms;
}

}  // namespace varnok::platform
