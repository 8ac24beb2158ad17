// What the X probes of the benchmarks (crash-probe, grab-keys-probe) and of the crash tests
// (grab-thief) share: xcb's replies freed with free(), a key's code, a round trip, and a
// keyboard grab tried once.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace xprobe {

struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

// The first key that types `keysym` at any level; 0 when none does.
inline xcb_keycode_t Keycode(xcb_connection_t* c, xcb_keysym_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  Reply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr));
  if (!reply) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
  const int per = reply->keysyms_per_keycode;
  for (int i = 0; i < count * per; ++i)
    if (syms[i] == keysym) return static_cast<xcb_keycode_t>(setup->min_keycode + i / per);
  return 0;
}

// A round trip: every event caused before it is queued once it returns.
inline void Sync(xcb_connection_t* c) {
  Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

inline uint8_t GrabKeyboard(xcb_connection_t* c, xcb_window_t window) {
  Reply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
      c,
      xcb_grab_keyboard(c, 0, window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
      nullptr));
  return reply ? reply->status : uint8_t{XCB_GRAB_STATUS_NOT_VIEWABLE};
}

}  // namespace xprobe
