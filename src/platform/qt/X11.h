// The few X11 properties and requests Qt does not cover for us, on Qt's own xcb connection.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varnok::platform::x11 {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
// xcb hands replies and errors over to the caller, who frees them with free().
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Qt's connection, or null when the program does not run on X11 (e.g. offscreen).
xcb_connection_t* Connection();
xcb_window_t Root();
// Interned once per name: an atom keeps its meaning for the life of the server.
xcb_atom_t Atom(const char* name);

// A property of 32-bit items (windows, atoms, cardinals); empty when it is not set.
std::vector<uint32_t> Property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
// A text property in UTF-8 (Latin-1 STRING values are converted); nothing when unset.
std::optional<std::string> TextProperty(xcb_window_t window, xcb_atom_t property);

// Sends an EWMH client message about `window` to the root window, where the window
// manager listens for requests.
void SendToRoot(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5>& data);

// The depth of a window's pixels; 0 when it cannot be read.
uint8_t Depth(xcb_window_t window);

// True when a client owns the selection (e.g. "_NET_WM_CM_S0": a compositor runs).
bool SelectionOwned(const char* name);

// Adds states (_NET_WM_STATE_...) to a top-level window. An unmapped window gets the
// property, merged with what is there (Qt merges its own states into it at map time); a
// mapped one is asked of the window manager.
void AddWmStates(xcb_window_t window, xcb_atom_t first, xcb_atom_t second, bool mapped);

// Adds _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER to a top-level window.
void SkipTaskList(xcb_window_t window, bool mapped);

}  // namespace varnok::platform::x11
