// The keyboard filter while locked: swallows the keys that switch away from the lock
// window, open the start menu or close the active window; everything else passes.
#pragma once

#include <cstdint>

#include "platform/Keyboard.h"
#include "platform/Keys.h"

namespace varnok::lock {

class KeyHook {
 public:
  explicit KeyHook(platform::Keyboard& keyboard) : keyboard_(keyboard) {}

  // 1 swallows the event, 0 passes it on. Runs for every key event
  // of the desktop while locked: no allocation, no I/O.
  intptr_t KeyHookProc(int nCode, uintptr_t wParam, const platform::KBDLLHOOKSTRUCT* lParam);

  // The record of the event being filtered.
  platform::KBDLLHOOKSTRUCT KeyHookInfo{};

 private:
  platform::Keyboard& keyboard_;
};

}  // namespace varnok::lock
