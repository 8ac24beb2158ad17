/*
 * Turns the visible system-menu items into popup items named "mnuSyst(N)", and parses a chosen
 * item's name back into N, so both functions must keep that same form.
 */
#include "skin/SystemMenuItems.h"

#include <charconv>
#include <string>

namespace varnok::skin {

std::vector<platform::PopupItem> SystemMenuItems(const SystemMenu& menu, int16_t defaultItem) {
  std::vector<platform::PopupItem> items;
  for (const auto& [index, item] : menu.Items()) {
    if (!item.Visible) continue;
    // Hidden items are skipped but keep their own index in the name.
    items.push_back({std::string(kSystemMenuName) + "(" + std::to_string(index) + ")", item.Caption,
                     item.Enabled, item.Checked, index == defaultItem});
  }
  return items;
}

std::optional<int16_t> SystemMenuIndex(std::string_view item) {
  const size_t name = kSystemMenuName.size();
  // Three extra characters are the parentheses and at least one digit.
  if (!item.starts_with(kSystemMenuName) || item.size() < name + 3 || item[name] != '(' ||
      item.back() != ')') {
    return std::nullopt;
  }
  const std::string_view digits = item.substr(name + 1, item.size() - name - 2);
  int16_t index = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  // Overflow past int16_t or trailing text, as in "(3x)", gives nothing; a leading '-' parses.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return index;
}

}  // namespace varnok::skin
