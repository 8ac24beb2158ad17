// The title another client gives its window, as a pager shows it.
#pragma once

#include <xcb/xcb.h>

#include <string>

namespace varnok::platform::x11 {

// _NET_WM_NAME, else _NET_WM_VISIBLE_NAME, else WM_NAME, in UTF-8; empty when none is set.
std::string WindowTitle(xcb_window_t window);

// Whether a property of that name is one WindowTitle reads.
bool IsTitleProperty(xcb_atom_t property);

}  // namespace varnok::platform::x11
