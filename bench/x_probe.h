// What the X probes of the benchmarks (crash-probe, grab-keys-probe) and of the crash tests
// (grab-thief) share: xcb's replies freed with free(), a key's code, a round trip, a keyboard
// grab tried once, and the top-level windows.
#pragma once

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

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

inline std::vector<xcb_window_t> Children(xcb_connection_t* c, xcb_window_t window) {
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return {children, children + xcb_query_tree_children_length(tree.get())};
}

// The root's children, then those of the Composite overlay window while it is mapped (the
// lock's windows live there): found without taking it, as the window at the root's corner that
// the root's children leave out.
inline std::vector<xcb_window_t> TopWindows(xcb_connection_t* c, xcb_window_t root) {
  std::vector<xcb_window_t> windows = Children(c, root);
  Reply<xcb_translate_coordinates_reply_t> at(
      xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, root, root, 0, 0), nullptr));
  if (at && at->child != XCB_WINDOW_NONE &&
      std::find(windows.begin(), windows.end(), at->child) == windows.end()) {
    const std::vector<xcb_window_t> inside = Children(c, at->child);
    windows.insert(windows.end(), inside.begin(), inside.end());
  }
  return windows;
}

}  // namespace xprobe
