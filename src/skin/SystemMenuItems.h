// The system menu's items as the form pops them up and reports the one chosen: each is named
// "mnuSyst(N)" after its index in the menu.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/DrawnFrame.h"
#include "skin/SystemMenu.h"

namespace varnok::skin {

// The menu's name, as PopupItems is given it.
inline constexpr std::string_view kSystemMenuName = "mnuSyst";

// The visible items in the menu's order, `defaultItem` in bold.
std::vector<platform::PopupItem> SystemMenuItems(const SystemMenu& menu, int16_t defaultItem);
// The index of a chosen item, nothing for an item of any other menu.
std::optional<int16_t> SystemMenuIndex(std::string_view item);

}  // namespace varnok::skin
