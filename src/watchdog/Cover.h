// The watchdog's hold on the X display once the program has died while locked: one black
// window over the whole root (every monitor, and it follows the root's size), kept above
// every other window (in the Composite extension's overlay window where the server has one
// and no compositor runs, as the program's lock windows are), the keyboard and the pointer grabbed,
// the panels unmapped. It lets go only to the new instance of the program whose lock cover is up,
// and then only once that instance holds the keyboard.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "watchdog/Protocol.h"

namespace varnok::watchdog {

class Cover {
 public:
  // Connects to the display and makes the cover, not yet mapped; Connected() says whether it
  // worked. The panels it unmaps are kept in `hiddenDocks`, which outlives a lost connection,
  // so that the cover on the next one maps them again at the hand-over.
  explicit Cover(std::vector<xcb_window_t>& hiddenDocks);
  ~Cover();
  Cover(const Cover&) = delete;
  Cover& operator=(const Cover&) = delete;

  // Connected, and the connection not lost since (another client may kill it).
  bool Connected() const {
    return connection_ != nullptr && !xcb_connection_has_error(connection_);
  }
  int Fd() const;

  // Maps the cover (in the overlay window), raises it, gives it the focus, tries the grabs once
  // (the dead program's connection may still hold them) and unmaps the panels.
  void Hold();
  // Tries the grabs again at once for 100 ms: the X server lets the dead program's grabs go
  // the moment it has read that connection's end. Grabs still missing then are taken by Tick.
  void GrabAtOnce();
  // Reads what came in while the cover is unmapped; true when the connection is lost.
  bool Drain();
  // Takes grabs that are still missing (the first second every 5 ms, then every 100 ms as
  // the caller ticks) and handles pending events: anything mapped or raised goes back below
  // the cover, and the cover takes the root's new size. Returns the cover of the instance
  // `program` once it is mapped, else XCB_WINDOW_NONE.
  xcb_window_t Tick(pid_t program);
  // The mapped cover of the instance `program`, else XCB_WINDOW_NONE: looked for on a new
  // connection, which saw no map.
  xcb_window_t Find(pid_t program);
  bool Grabbed() const { return keyboard_ && pointer_; }
  // Hands the desktop to the new instance: its cover gets the focus, the panels come back
  // (they stay below its cover, and it hides what appears while it is locked), and the grabs
  // are let go for the new instance to take for a few ms at a time (4 ms, growing to 20 ms
  // for a loaded machine) and taken back in between, until its cover says it holds them
  // (true; a grab that may be another client's is no reason to go) or `wanted` says no more
  // (false: the instance or its cover went).
  bool HandOver(xcb_window_t newCover, pid_t program, const std::function<bool()>& wanted);

 private:
  void TryGrabs();
  uint8_t GrabKeyboard();
  void Raise();
  // Takes the overlay window and moves the unmapped cover into it; where the server has no
  // Composite extension, or a compositor runs, the cover stays on the root.
  void EnterOverlay();
  // Gives the cover the root window's size (every monitor, after any change of screens).
  void Fit();
  bool Viewable(xcb_window_t window);
  // Handles events for up to `span`; true once the new cover is marked as holding the grabs.
  bool WaitForMark(xcb_window_t newCover, std::chrono::milliseconds span);
  // Watches over the new instance's first second holding the grabs; true.
  bool Settle(xcb_window_t newCover);
  std::vector<xcb_window_t> Docks();
  void HideDocks();
  bool IsProgramCover(xcb_window_t window, pid_t program, xcb_atom_t property);
  xcb_atom_t Atom(const char* name);
  std::vector<xcb_window_t> WindowList(xcb_window_t window, xcb_atom_t property);

  xcb_connection_t* connection_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  bool composite_ = false;                  // the server has the overlay window
  xcb_atom_t compositor_ = XCB_ATOM_NONE;   // the selection a running compositor owns
  xcb_window_t overlay_ = XCB_WINDOW_NONE;  // held from Hold on, while connected
  std::vector<xcb_window_t>& hiddenDocks_;
  bool keyboard_ = false;
  bool pointer_ = false;
  xcb_atom_t coverAtom_ = XCB_ATOM_NONE;
  xcb_atom_t heldAtom_ = XCB_ATOM_NONE;
  xcb_atom_t clientList_ = XCB_ATOM_NONE;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
};

}  // namespace varnok::watchdog
