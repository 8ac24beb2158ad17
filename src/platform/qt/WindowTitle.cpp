/*
 * Reads another client's window title from the first of three properties that is set, and tells
 * which property changes could alter that title.
 */
#include "platform/qt/WindowTitle.h"

#include "platform/qt/X11.h"

namespace varnok::platform::x11 {

std::string WindowTitle(xcb_window_t window) {
  for (const char* property : {"_NET_WM_NAME", "_NET_WM_VISIBLE_NAME"})
    if (auto title = TextProperty(window, Atom(property))) return *title;
  return TextProperty(window, XCB_ATOM_WM_NAME).value_or("");
}

bool IsTitleProperty(xcb_atom_t property) {
  // After the first lookup, each Atom call here is a map lookup.
  return property == XCB_ATOM_WM_NAME || property == Atom("_NET_WM_NAME") ||
         property == Atom("_NET_WM_VISIBLE_NAME");
}

}  // namespace varnok::platform::x11
