// The few X11 properties Qt does not set for us, on Qt's own xcb connection.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace varnok::platform::x11 {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
// xcb hands replies over to the caller, who frees them with free().
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Qt's connection, or null when the program does not run on X11 (e.g. offscreen).
xcb_connection_t* Connection();
xcb_window_t Root();
xcb_atom_t Atom(const char* name);

// Adds _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER to a top-level window.
// An unmapped window gets the property, merged with what is there (Qt merges its own
// states into it at map time); a mapped one is asked of the window manager.
void SkipTaskList(xcb_window_t window, bool mapped);

}  // namespace varnok::platform::x11
