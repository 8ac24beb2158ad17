// The two global hot keys' registration on the settings window, from its hot-key boxes. What
// each one does when pressed is the windows' (the settings window's hot-key procedure).
#pragma once

#include "platform/Forms.h"
#include "platform/Keyboard.h"
#include "platform/MessageBoxes.h"

namespace varnok::hotkeys {

// The program hot key asks for the settings window, the lock hot key locks the screen.
inline constexpr int kProgramHotKey = 1001;
inline constexpr int kLockHotKey = 1002;

// Registers one hot key on the settings window `main` from its four boxes (modifiers, then
// the key); on a save the old registration goes first. A combination another program holds
// is said in a message box; the program goes on without that hot key.
void Register(platform::Keyboard& keyboard, platform::MessageBoxes& boxes, platform::Form& main,
              int id, bool unregisterFirst);

}  // namespace varnok::hotkeys
