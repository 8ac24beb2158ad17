// The keyboard map of the X server, on Qt's connection: which keysyms each key code gives
// and which key codes give a keysym. Read lazily and read again after the map changed.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace varnok::platform {

class KeySymbols {
 public:
  // The virtual-key code of the key's unshifted symbol (Shift+Tab is still Tab, Alt+F4
  // still F4); VK_UNMAPPED for a key with none.
  uint32_t VirtualKey(xcb_keycode_t code);
  // Every key code that gives the keysym, in any column of the map, without repeats.
  std::vector<xcb_keycode_t> KeyCodes(xcb_keysym_t keysym);
  // Forgets the map; the next question reads it again.
  void Reset() { symbols_.reset(); }

  // True for the events that say the keyboard map changed: the core MappingNotify of the
  // keyboard, and XKB's new-keyboard and map notifications, which replace it for clients
  // that use XKB (Qt does).
  static bool IsMappingChange(const xcb_generic_event_t& event);

 private:
  xcb_key_symbols_t* Symbols();

  struct Deleter {
    void operator()(xcb_key_symbols_t* s) const { xcb_key_symbols_free(s); }
  };
  std::unique_ptr<xcb_key_symbols_t, Deleter> symbols_;
};

}  // namespace varnok::platform
