#include "platform/qt/KeySymbols.h"

#include <algorithm>

#include "platform/Keys.h"
#include "platform/qt/VirtualKeys.h"
#include "platform/qt/X11.h"

namespace varnok::platform {

namespace {

// XKB's event numbers, offset from the extension's first event, and its notify codes in
// the event's second byte (xkb.h is not needed for these three numbers).
constexpr uint8_t kXkbNewKeyboardNotify = 0;
constexpr uint8_t kXkbMapNotify = 1;

// The first event number of the XKEYBOARD extension on Qt's connection; 0 without it.
uint8_t XkbFirstEvent() {
  static const uint8_t first = [] {
    xcb_connection_t* c = x11::Connection();
    if (!c) return uint8_t{0};
    constexpr char kName[] = "XKEYBOARD";
    x11::Reply<xcb_query_extension_reply_t> reply(
        xcb_query_extension_reply(c, xcb_query_extension(c, sizeof kName - 1, kName), nullptr));
    return reply && reply->present ? reply->first_event : uint8_t{0};
  }();
  return first;
}

}  // namespace

xcb_key_symbols_t* KeySymbols::Symbols() {
  if (!symbols_)
    if (xcb_connection_t* c = x11::Connection()) symbols_.reset(xcb_key_symbols_alloc(c));
  return symbols_.get();
}

uint32_t KeySymbols::VirtualKey(xcb_keycode_t code) {
  xcb_key_symbols_t* s = Symbols();
  return VirtualKeyFromKeysym(s ? xcb_key_symbols_get_keysym(s, code, 0) : 0);
}

std::vector<xcb_keycode_t> KeySymbols::KeyCodes(xcb_keysym_t keysym) {
  std::vector<xcb_keycode_t> codes;
  xcb_key_symbols_t* s = Symbols();
  if (!s || keysym == XCB_NO_SYMBOL) return codes;
  const x11::Reply<xcb_keycode_t> found(xcb_key_symbols_get_keycode(s, keysym));
  for (const xcb_keycode_t* k = found.get(); k && *k != XCB_NO_SYMBOL; ++k)
    if (std::find(codes.begin(), codes.end(), *k) == codes.end()) codes.push_back(*k);
  return codes;
}

bool KeySymbols::IsMappingChange(const xcb_generic_event_t& event) {
  const uint8_t type = event.response_type & ~0x80;
  if (type == XCB_MAPPING_NOTIFY)
    return reinterpret_cast<const xcb_mapping_notify_event_t&>(event).request ==
           XCB_MAPPING_KEYBOARD;
  const uint8_t xkb = XkbFirstEvent();
  // An XKB event carries its kind in the second byte, where core events have `detail`.
  return xkb != 0 && type == xkb &&
         (event.pad0 == kXkbNewKeyboardNotify || event.pad0 == kXkbMapNotify);
}

}  // namespace varnok::platform
