// What the registered key can and cannot do on a Wayland session, where the desktop's own
// locker covers the screen and only the password it knows opens it: said once in a message
// box at the first start there, and in a line of the settings window.
#pragma once

#include "platform/Platform.h"

namespace varnok::forms {

inline constexpr const char* kWaylandSettingsLine = "Wayland：钥匙不能解开桌面自己的锁屏";

// At the first start on a Wayland session: the message box, then it is kept as said, so no
// later start says it again. A start whose keeping fails says it again next time.
void SayWhatTheKeyDoesOnWayland(platform::Platform& platform);

}  // namespace varnok::forms
