// Key combinations of the scripts ("Alt+Tab", "Ctrl+Alt+Shift+F2", "VK=255").
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace varnok::sim {

struct KeyCombo {
  std::vector<int> modifiers;  // virtual-key codes, in the order pressed
  int key = 0;
};

// nullopt for an unknown name or a combination without a key.
std::optional<KeyCombo> ParseKeyCombo(std::string_view text);

// VB's shift mask of the held modifiers: Shift 1, Ctrl 2, Alt 4.
int ShiftMask(const std::vector<int>& held);

inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_LWIN = 0x5B;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_ESCAPE = 0x1B;

}  // namespace varnok::sim
