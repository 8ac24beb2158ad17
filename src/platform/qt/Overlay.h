// While locked the program's windows live in the Composite extension's overlay window: the
// X server keeps that window above every child of the root, whatever other clients map or
// raise, so none of theirs can be drawn above the lock even for a moment. The overlay window
// is mapped while any client holds it; its input shape is made whole so its children get
// the pointer (a compositor empties it), and emptied again when it is let go (a compositor
// that holds it too expects clicks to pass through it).
//
// The lock window and every top-level window the program shows over the lock (the logon
// dialog, its message boxes, a text box's menu: OwnWindows.h's OverLock) are moved into it
// before they map, and back onto the root when the lock ends; an ordinary form stays on the
// root, under the lock. Where the server has no Composite extension nothing moves, and
// the program's windows are raised back above others instead (StayAbove.h); so it is under
// a running compositor (the owner of _NET_WM_CM_S0 at the lock), which paints its picture
// of the screen over the overlay window's children too, and composites the lock window as
// any other (at its opacity). A compositor that starts or ends while locked has the windows
// moved out or in again (LockLife.h).
//
// Any client may make a window of its own in the overlay window: one that maps there while
// held is unmapped at once (a raise alone cannot show it again).
//
// The overlay window sits at 0,0 and has the root's size, so a window keeps its coordinates
// there and Qt's mapping through the root stays right.
#pragma once

#include <xcb/xcb.h>

namespace varnok::platform::overlay {

// Takes the overlay window (mapped, above the root's children, taking the pointer); false
// where the server has no Composite extension or refused it, and under a compositor. Held
// until Release.
bool Take();
// Moves every window moved in back onto the root, then lets the overlay window go.
void Release();

// The overlay window while it is held, else XCB_NONE.
xcb_window_t Window();

// Moves a top-level window into the held overlay window, at the same place on the screen;
// best before it maps (a mapped window is unmapped and mapped again by the move). A window
// in a window manager's frame (one shown before the lock) is withdrawn first and moves in,
// mapped again, once the window manager has let it go (OnEvent).
void Adopt(xcb_window_t window);

// The held overlay window unmapped by another client is mapped again at once, and another
// client's window that maps in it is unmapped at once; a withdrawn window the window manager
// gave back to the root moves in.
void OnEvent(const xcb_generic_event_t& event);

}  // namespace varnok::platform::overlay
