/*
 * Turns script text such as "Ctrl+Alt+F2" into virtual-key codes, and turns a list of held keys
 * into one of two modifier masks. ParseKeyCombo splits the text at plus signs with
 * hotkeys::SplitAtPlus. It reads every part but the last as a modifier through Modifier and the
 * last part as the key through Key. One unknown name makes the whole combination nullopt.
 * ShiftMask and HotKeyModifiers fold held virtual keys into bits and ignore keys they do not know.
 */
#include "platform/sim/KeyCombo.h"

#include <charconv>
#include <string>

#include "hotkeys/HotKeyText.h"
#include "platform/Keys.h"

namespace varnok::sim {

using namespace platform;

namespace {

std::optional<uint32_t> Modifier(std::string_view name) {
  if (name == "Alt") return VK_MENU;
  if (name == "Ctrl") return VK_CONTROL;
  if (name == "Shift") return VK_SHIFT;
  // As a modifier, "Win" always means the left Windows key.
  if (name == "Win") return VK_LWIN;
  return std::nullopt;
}

// A whole decimal number, nothing before or after it.
std::optional<int> Number(std::string_view text) {
  int n = 0;
  // Empty text, text with trailing characters such as "12a", or a number out of int range gives
  // nullopt. A leading minus is accepted, so callers check the range themselves.
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return n;
}

std::optional<uint32_t> Key(std::string_view name) {
  struct Named {
    const char* name;
    uint32_t vk;
  } static constexpr kNamed[] = {
      {"Tab", VK_TAB},       {"Esc", VK_ESCAPE},    {"Enter", VK_RETURN}, {"Space", VK_SPACE},
      {"Insert", VK_INSERT}, {"Delete", VK_DELETE}, {"LWin", VK_LWIN},    {"RWin", VK_RWIN},
      {"Apps", VK_APPS},     {"Sleep", VK_SLEEP},   {"Alt", VK_MENU},     {"Ctrl", VK_CONTROL},
      {"Shift", VK_SHIFT},
  };
  // A modifier name such as "Alt" also names a key, so "Alt" on its own parses as a combination
  // whose key is VK_MENU.
  for (const auto& n : kNamed)
    if (name == n.name) return n.vk;
  // Only capital letters are keys. "C" gives VK_A + 2, because the letter codes follow each other,
  // as the digit codes do.
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') return VK_A + (name[0] - 'A');
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') return VK_0 + (name[0] - '0');
  // The second-character check refuses "F0" and "F01". "F12" reads 12 and gives VK_F1 + 11, while
  // "F13" fails the range check and ends as nullopt.
  if (name.size() >= 2 && name[0] == 'F' && name[1] != '0') {
    const auto n = Number(name.substr(1));
    if (n && *n >= 1 && *n <= 12) return VK_F1 + (*n - 1);
  }
  // "VK=255" gives code 255 as it stands. Zero and anything from 256 up are refused.
  if (name.starts_with("VK=")) {
    const auto n = Number(name.substr(3));
    if (n && *n > 0 && *n < 256) return static_cast<uint32_t>(*n);
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeyCombo> ParseKeyCombo(std::string_view text) {
  KeyCombo combo;
  const std::vector<std::string_view> parts = hotkeys::SplitAtPlus(text);
  if (parts.empty()) return std::nullopt;
  // The last part is always kept for the key, so a single part such as "Tab" has no modifiers.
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

int ShiftMask(const std::vector<uint32_t>& held) {
  int mask = 0;
  for (uint32_t vk : held) {
    if (vk == VK_SHIFT) mask |= vbShiftMask;
    if (vk == VK_CONTROL) mask |= vbCtrlMask;
    if (vk == VK_MENU) mask |= vbAltMask;
  }
  return mask;
}

uint32_t HotKeyModifiers(const std::vector<uint32_t>& held) {
  uint32_t flags = 0;
  for (uint32_t vk : held) {
    if (vk == VK_MENU) flags |= MOD_ALT;
    if (vk == VK_CONTROL) flags |= MOD_CONTROL;
    if (vk == VK_SHIFT) flags |= MOD_SHIFT;
    if (vk == VK_LWIN) flags |= MOD_WIN;
  }
  return flags;
}

}  // namespace varnok::sim
