// The watchdog's hold on the X display once the program has died while locked: one black
// window over the whole root (every monitor), kept above every other window, the keyboard and
// the pointer grabbed, the panels unmapped. It lets go only to a new instance of the program
// whose lock cover is up, and then only once that instance holds the grabs.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace varnok::watchdog {

// The property the program puts on its lock cover, so the watchdog knows it from any other
// override-redirect window. Its value is the program's process id.
inline constexpr char kCoverProperty[] = "_VARNOK_LOCK_COVER";

class Cover {
 public:
  // Connects to the display and makes the cover, not yet mapped; Connected() says whether it
  // worked.
  Cover();
  ~Cover();
  Cover(const Cover&) = delete;
  Cover& operator=(const Cover&) = delete;

  bool Connected() const { return connection_ != nullptr; }
  int Fd() const;

  // Maps the cover, raises it, grabs the keyboard and the pointer (retried at once for
  // 100 ms, while the X server may not yet have released the dead program's grabs) and
  // unmaps the panels. Grabs still missing then are taken by Tick.
  void Hold();
  // Takes grabs that are still missing (the first second every 5 ms, then every 100 ms as
  // the caller ticks) and handles pending events: anything mapped or raised goes back below
  // the cover. Returns the new instance's cover once one is mapped, else XCB_WINDOW_NONE.
  xcb_window_t Tick();
  bool Grabbed() const { return keyboard_ && pointer_; }
  // Hands the desktop to the new instance: its cover gets the focus, the dead program's
  // connection is let go (releaseDeadProgram: its cover and grabs go), the panels come back
  // (they stay below its cover, and it hides what appears while it is locked), and the
  // grabs are released and retried until the new instance holds them or `patience` passes.
  // True when the new instance holds the keyboard.
  bool HandOver(xcb_window_t newCover, std::chrono::milliseconds patience,
                const std::function<void()>& releaseDeadProgram);

 private:
  void TryGrabs();
  void GrabAtOnce();
  uint8_t GrabKeyboard();
  void Raise();
  std::vector<xcb_window_t> Docks();
  bool IsProgramCover(xcb_window_t window);
  xcb_atom_t Atom(const char* name);
  std::vector<xcb_window_t> WindowList(xcb_window_t window, xcb_atom_t property);

  xcb_connection_t* connection_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  std::vector<xcb_window_t> hiddenDocks_;
  bool keyboard_ = false;
  bool pointer_ = false;
  xcb_atom_t coverAtom_ = XCB_ATOM_NONE;
};

}  // namespace varnok::watchdog
