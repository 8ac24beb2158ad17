// X keysyms and the virtual-key codes the logic works with (VK_F1 = 0x70, 'A' = 0x41, ...),
// both ways: a key event's keysym becomes a code, a hot key's code names the keysyms whose
// keys press it.
#pragma once

#include <cstdint>
#include <vector>

namespace varnok::platform {

// The virtual-key code of an unshifted keysym; VK_UNMAPPED when the key has none.
uint32_t VirtualKeyFromKeysym(uint32_t keysym);

// Every keysym VirtualKeyFromKeysym turns into `virtualKey`; empty for a code no keysym
// has (0 and VK_UNMAPPED included).
std::vector<uint32_t> KeysymsOfVirtualKey(uint32_t virtualKey);

}  // namespace varnok::platform
