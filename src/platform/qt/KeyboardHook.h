// The low-level keyboard hook on X11. Every key event the program receives passes the
// installed hook procedures, newest first, before any widget sees it (KeyRouter hands it
// over); one that a procedure swallows reaches nobody. While the keyboard is grabbed (while
// the lock cover is shown: LockLife.h) that is every key of the desktop.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <vector>

#include "platform/Keyboard.h"
#include "platform/qt/KeySymbols.h"

namespace varnok::platform {

class KeyboardHook {
 public:
  explicit KeyboardHook(KeySymbols& symbols);
  KeyboardHook(const KeyboardHook&) = delete;
  KeyboardHook& operator=(const KeyboardHook&) = delete;

  using Id = std::uintptr_t;
  Id Add(LowLevelKeyboardProc proc);
  bool Remove(Id hook);
  bool Empty() const { return hooks_.empty(); }

  // Bit 15 set: the key is down, as the key events seen so far (and the last seed) say.
  int16_t KeyState(int virtualKey) const;
  // Reads which keys are down right now: keys pressed while another client had the
  // keyboard never reached the program.
  void SeedKeyState();

  // Runs the hook procedures for a key press or release; true when one swallows it.
  bool OnKey(const xcb_key_press_event_t& event, bool press);

 private:
  struct Hook {
    Id handle;
    LowLevelKeyboardProc proc;
  };

  KeySymbols& symbols_;
  std::vector<Hook> hooks_;
  Id next_ = 1;
  std::array<bool, 256> down_{};
};

}  // namespace varnok::platform
