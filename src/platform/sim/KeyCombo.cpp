#include "platform/sim/Keys.h"

#include <charconv>
#include <string>

#include "hotkeys/HotKeyText.h"

namespace varnok::sim {

namespace {

std::optional<int> Modifier(std::string_view name) {
  if (name == "Alt") return VK_MENU;
  if (name == "Ctrl") return VK_CONTROL;
  if (name == "Shift") return VK_SHIFT;
  if (name == "Win") return VK_LWIN;
  return std::nullopt;
}

std::optional<int> Key(std::string_view name) {
  struct Named {
    const char* name;
    int vk;
  } static constexpr kNamed[] = {
      {"Tab", 0x09},    {"Esc", 0x1B},  {"Enter", 0x0D}, {"Space", 0x20}, {"Insert", 0x2D},
      {"Delete", 0x2E}, {"LWin", 0x5B}, {"RWin", 0x5C},  {"Apps", 0x5D},  {"Sleep", 0x5F},
      {"Alt", 0x12},    {"Ctrl", 0x11}, {"Shift", 0x10},
  };
  for (const auto& n : kNamed)
    if (name == n.name) return n.vk;
  if (name.size() == 1 &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9')))
    return name[0];
  if (name.size() >= 2 && name[0] == 'F') {
    int n = 0;
    auto [p, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    if (ec == std::errc() && p == name.data() + name.size() && n >= 1 && n <= 12 && name[1] != '0')
      return 0x6F + n;
  }
  if (name.starts_with("VK=")) {
    int n = 0;
    auto [p, ec] = std::from_chars(name.data() + 3, name.data() + name.size(), n);
    if (ec == std::errc() && p == name.data() + name.size() && n > 0 && n < 256) return n;
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeyCombo> ParseKeyCombo(std::string_view text) {
  KeyCombo combo;
  const std::vector<std::string_view> parts = hotkeys::SplitAtPlus(text);
  if (parts.empty()) return std::nullopt;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto m = Modifier(parts[i]);
    if (!m) return std::nullopt;
    combo.modifiers.push_back(*m);
  }
  const auto k = Key(parts.back());
  if (!k) return std::nullopt;
  combo.key = *k;
  return combo;
}

int ShiftMask(const std::vector<int>& held) {
  int mask = 0;
  for (int vk : held) {
    if (vk == VK_SHIFT) mask |= 1;
    if (vk == VK_CONTROL) mask |= 2;
    if (vk == VK_MENU) mask |= 4;
  }
  return mask;
}

}  // namespace varnok::sim
