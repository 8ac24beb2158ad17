// The tray icon of the settings window: added when the tray option is on, deleted when it is
// saved off and at the end. Its mouse events reach the settings window as mouse moves.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Tray.h"

namespace varnok::app {
class Program;
}

namespace varnok::shell {

// Fills the icon's record and adds the icon; the result is not examined.
void TrayAdd(app::Program& program, platform::WindowHandle window, uint32_t id,
             platform::IconHandle picture, std::string_view tip);
// Deletes the icon of the last add. With no icon shown in this run it does nothing.
void TrayDelete(app::Program& program);
// Shows the settings window's icon with the tip "Varnok".
void ShowTrayIcon(app::Program& program);

}  // namespace varnok::shell
