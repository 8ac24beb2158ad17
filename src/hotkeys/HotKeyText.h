// Hot-key text ("Alt+Ctrl+F5"), its key codes, and the four boxes it is composed from.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varnok::hotkeys {

// A virtual-key code for a base-key name (letter case ignored), a modifier flag for
// "Alt", "Ctrl" or "Shift" (exact case only), 0 for anything else.
int32_t GetKeyCode(std::string_view name);

// What the hot-key boxes accept: "Alt", "Ctrl", "Shift" or "None" exactly; a base key
// ("F1".."F12", "A".."Z", "0".."9", "Insert", "Delete") in any letter case; "F1".."F12" in
// any letter case for the logon key.
bool IsModifierName(std::string_view text);
bool IsBaseKeyName(std::string_view text);
bool IsLogonKeyName(std::string_view text);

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
