// Hot-key text ("Alt+Ctrl+F5"), its key codes, and the four boxes it is composed from.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnok::hotkeys {

// Modifier flags, the platform's MOD_ALT, MOD_CONTROL and MOD_SHIFT.
inline constexpr int32_t MOD_ALT = 1;
inline constexpr int32_t MOD_CONTROL = 2;
inline constexpr int32_t MOD_SHIFT = 4;

// A virtual-key code for a base-key name (letter case ignored), a modifier flag for
// "Alt", "Ctrl" or "Shift" (exact case only), 0 for anything else.
int32_t GetKeyCode(std::string_view name);

// The texts of one hot key's three modifier boxes and its base-key box.
using HotKeyBoxes = std::array<std::string, 4>;

struct ComposedHotKey {
  std::string text;
  int32_t modifiers = 0;
  int32_t keyCode = 0;
};

// Modifier boxes holding "None" contribute nothing; the base key is taken as it stands.
ComposedHotKey ComposeHotKey(const HotKeyBoxes& boxes);

// The pieces between the "+" of a key text; none for the empty text.
std::vector<std::string_view> SplitAtPlus(std::string_view text);

// Cuts the text at every "+" and fills the boxes by the number of pieces; with no piece
// or five and more the boxes keep what they held.
void SplitHotKey(std::string_view text, HotKeyBoxes& boxes);

}  // namespace varnok::hotkeys
