// Key combinations of the scripts ("Alt+Tab", "Ctrl+Alt+Shift+F2", "VK=255").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace varnok::sim {

struct KeyCombo {
  std::vector<uint32_t> modifiers;  // virtual-key codes, in the order pressed
  uint32_t key = 0;
};

// nullopt for an unknown name or a combination without a key.
std::optional<KeyCombo> ParseKeyCombo(std::string_view text);

// The forms' shift mask of the held keys: Shift, Ctrl, Alt (vbShiftMask ...).
int ShiftMask(const std::vector<uint32_t>& held);
// The hot-key modifier flags of the held keys: Alt, Ctrl, Shift, Win (MOD_ALT ...).
uint32_t HotKeyModifiers(const std::vector<uint32_t>& held);

}  // namespace varnok::sim
