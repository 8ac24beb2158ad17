// System-wide hot keys on X11: each is a passive grab of its keys on the root window, for
// every Caps Lock and Num Lock state, so its combination reaches no other client; a press
// arrives at the registering window's procedure as WM_HOTKEY. While the lock holds the
// keyboard the passive grabs stay idle and the press comes to the program's own window
// instead; KeyRouter hands every press here either way.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "platform/EventLog.h"
#include "platform/Messages.h"
#include "platform/WindowProcedures.h"
#include "platform/qt/KeySymbols.h"

namespace varnok::platform {

class GlobalHotKeys {
 public:
  GlobalHotKeys(KeySymbols& symbols, WindowProcedures& procedures, EventLog& log);
  ~GlobalHotKeys();
  GlobalHotKeys(const GlobalHotKeys&) = delete;
  GlobalHotKeys& operator=(const GlobalHotKeys&) = delete;

  // False when another client holds the combination on any of its keys (nothing stays
  // grabbed then), when the program has it already under another id, or when the window
  // has a hot key with this id. A code no key gives (0 included) registers and never fires.
  bool Register(WindowHandle window, int id, uint32_t modifiers, uint32_t virtualKey);
  bool Unregister(WindowHandle window, int id);

  // A press of a registered combination is sent as WM_HOTKEY (wParam the id, lParam the
  // modifiers and the code) and taken from everyone else: true.
  bool OnKeyPress(const xcb_key_press_event_t& event);

  // The keyboard map changed: each hot key is grabbed again on the keys that give it now.
  void Regrab();

 private:
  struct Grab {
    xcb_keycode_t code;
    uint16_t modifiers;
  };
  struct HotKey {
    WindowHandle window;
    int id;
    uint32_t modifiers;  // MOD_ALT, ...
    uint32_t virtualKey;
    uint16_t mask;  // the X modifiers of `modifiers`
    std::vector<Grab> grabs;
  };

  // Grabs every key of the hot key in every lock state; all or nothing.
  bool TakeGrabs(HotKey& key);
  static void ReleaseGrabs(const std::vector<Grab>& grabs);

  KeySymbols& symbols_;
  WindowProcedures& procedures_;
  EventLog& log_;
  std::vector<HotKey> keys_;
};

}  // namespace varnok::platform
