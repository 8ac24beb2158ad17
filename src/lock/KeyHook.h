// The keyboard filter while locked: swallows the keys that switch away from the lock
// window, open the start menu or close the active window; everything else passes.
#pragma once

#include <cstdint>

#include "platform/Desktop.h"

namespace varnok::lock {

inline constexpr uint32_t VK_TAB = 0x09;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr uint32_t VK_ESCAPE = 0x1B;
inline constexpr uint32_t VK_LWIN = 0x5B;
inline constexpr uint32_t VK_RWIN = 0x5C;
inline constexpr uint32_t VK_APPS = 0x5D;
inline constexpr uint32_t VK_SLEEP = 0x5F;
inline constexpr uint32_t VK_F4 = 0x73;

class KeyHook {
 public:
  explicit KeyHook(platform::Desktop& desktop) : desktop_(desktop) {}

  // 1 swallows the event; otherwise the next hook's result. Runs for every key event
  // of the desktop while locked: no allocation, no I/O.
  intptr_t KeyHookProc(int nCode, uintptr_t wParam, const platform::KBDLLHOOKSTRUCT* lParam);

  // The record of the event being filtered.
  platform::KBDLLHOOKSTRUCT KeyHookInfo{};

 private:
  platform::Desktop& desktop_;
};

}  // namespace varnok::lock
