// The tray icon of the settings window: added when the tray option is on, deleted when it is
// saved off and at the end. Its mouse events reach the settings window as mouse moves.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Forms.h"
#include "platform/Tray.h"
#include "state/ProcessState.h"

namespace varnok::shell {

// Fills the icon's record and adds the icon; the result is not examined.
void TrayAdd(state::ProcessState& st, platform::Tray& tray, platform::WindowHandle window,
             uint32_t id, platform::IconHandle picture, std::string_view tip);
// Deletes the icon of the last add. With no icon shown in this run it does nothing.
void TrayDelete(state::ProcessState& st, platform::Tray& tray);
// Shows the icon of the settings window `main` with the tip "Varnok".
void ShowTrayIcon(state::ProcessState& st, platform::Tray& tray, platform::Form& main);

}  // namespace varnok::shell
