// X keysyms to the virtual-key codes the logic works with (VK_F1 = 0x70, 'A' = 0x41, ...).
#pragma once

#include <cstdint>

namespace varnok::platform {

// The virtual-key code of an unshifted keysym, 0 when the key has none.
int VirtualKeyFromKeysym(std::uint32_t keysym);

// Modifier flags of key and mouse events: Shift 1, Ctrl 2, Alt 4.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

}  // namespace varnok::platform
