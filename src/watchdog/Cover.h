// The watchdog's hold on the X display once the program has died while locked: one black
// window over the whole root (every monitor, and it follows the root's size), kept above
// every other window (in the Composite extension's overlay window where the server has one
// and no compositor runs, as the program's lock windows are; it follows a compositor that
// starts or ends while it covers), the keyboard and the pointer grabbed,
// the panels unmapped. It lets go only to the new instance of the program whose lock cover is up,
// and then only once that instance holds the keyboard. While the program's grab connection holds
// the keyboard (KeyboardHeldElsewhere), the cover takes the pointer alone.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "watchdog/Protocol.h"

namespace varnok::watchdog {

class Cover {
 public:
  // Makes the cover on `connection` (taken over: closed with the cover), not yet mapped;
  // Connected() says whether it worked. The panels it unmaps are kept in `hiddenDocks`, which
  // outlives a lost connection, so that the cover on the next one maps them again at the
  // hand-over.
  Cover(xcb_connection_t* connection, int screenNumber, std::vector<xcb_window_t>& hiddenDocks);
  ~Cover();
  Cover(const Cover&) = delete;
  Cover& operator=(const Cover&) = delete;

  // Connected, and the connection not lost since (another client may kill it) nor given up.
  bool Connected() const {
    return connection_ != nullptr && !abandoned_ && !xcb_connection_has_error(connection_);
  }
  int Fd() const;
  // How long any answer of the X server is waited for: one that has not come by then (the
  // server held in another client's server grab) gives the connection up.
  static constexpr std::chrono::seconds kAnswerLimit{2};
  // The server answers within `limit`; else the connection is given up.
  bool Answers(std::chrono::milliseconds limit);

  // Maps the cover (in the overlay window), raises it, gives it the focus, takes the grabs and
  // unmaps the panels. With `dead` the program whose connection the watchdog still holds open: its
  // X client (found by `deadCover`, else by the cover marked with its id among the root's windows)
  // is ended in the same server grab, so that no other client runs between the release of its grabs
  // and the cover's. Without (0), or its cover not found, the grabs are tried once (the dead
  // program's connection may still hold them).
  void Hold(pid_t dead = 0, xcb_window_t deadCover = XCB_WINDOW_NONE);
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
  // The keyboard is held by the program's grab connection, kept open by the watchdog: the cover
  // neither grabs it nor lets it go.
  void KeyboardHeldElsewhere(bool held) { keyboardHeld_ = held; }
  bool Grabbed() const { return (keyboard_ || keyboardHeld_) && pointer_; }
  // How long the hand-over waits for the new instance to take the grabs under its server
  // grab before it lets them go for moments instead.
  static constexpr std::chrono::seconds kHandOverPatience{3};
  // Hands the desktop to the new instance. The cover holds on until that instance, under a
  // server grab of its own, ends this connection and takes the grabs, and marks its cover as
  // holding them: nobody gets the keyboard in between. Then (or when the mark is seen on a
  // new connection: RestorePanels) the panels come back; they stay below its cover, and it
  // hides what appears while it is locked. Should no mark come for kHandOverPatience, the
  // grabs are let go for a few ms at a time (4 ms, growing to 20 ms for a loaded machine) and
  // taken back in between, for an instance that takes them the plain way. True once marked;
  // false when the connection is lost or `wanted` says no more (the instance or its cover
  // went).
  bool HandOver(xcb_window_t newCover, pid_t program, const std::function<bool()>& wanted);
  // The instance `program` holds the grabs on its mapped cover (a new connection's look).
  bool Handed(pid_t program);
  // Maps the panels hidden so far again.
  void RestorePanels();

 private:
  // The grab requests sent and not yet answered.
  struct Grabs {
    std::optional<xcb_grab_keyboard_cookie_t> keyboard;
    std::optional<xcb_grab_pointer_cookie_t> pointer;
  };
  // Asks for the grabs still missing; ReadGrabs takes the answers.
  Grabs SendGrabs();
  void ReadGrabs(const Grabs& grabs);
  void TryGrabs();
  uint8_t GrabKeyboard();
  // The hand-over failed: holds on.
  bool Resume();
  void Raise();
  // Takes the overlay window and moves the unmapped cover into it; where the server has no
  // Composite extension, or a compositor runs, the cover stays on the root.
  void EnterOverlay();
  // A compositor started or ended while covering: the cover onto the root, or back into the
  // overlay window.
  void FollowCompositor();
  std::vector<xcb_window_t> Children(xcb_window_t window);
  // The root's children, then the overlay window's while it is mapped (the program's lock
  // windows are there): held by this cover, or found without being taken.
  std::vector<xcb_window_t> TopWindows();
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
  // The top-level window marked with `property` = `program`, mapped or not.
  xcb_window_t Marked(pid_t program, xcb_atom_t property);
  // Ends the X client of `dead`'s cover when it is still marked so; under a server grab.
  void KillProgramClient(xcb_window_t deadCover, pid_t dead);
  // The process id of the client that made `window`, as the X server knows it (X-Resource);
  // nullopt where the server cannot tell. Another client can write any property of any window,
  // never this.
  std::optional<pid_t> Owner(xcb_window_t window);
  // The program's window `window` marked with `property` = `program` is really its own.
  bool IsOwnedCover(xcb_window_t window, pid_t program, xcb_atom_t property);
  xcb_atom_t Atom(const char* name);
  // Frees a reply of xcb's when it goes out of scope.
  struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
  };
  template <class T>
  using Reply = std::unique_ptr<T, FreeDeleter>;
  // The reply to the request `sequence`, waited for at most `limit`; none on an error, and none
  // when the time is up: then the connection is given up (shut down, never waited on again).
  void* Await(unsigned int sequence, std::chrono::milliseconds limit = kAnswerLimit);
  template <class T, class Cookie>
  Reply<T> Get(Cookie cookie) {
    return Reply<T>(static_cast<T*>(Await(cookie.sequence)));
  }
  std::vector<xcb_window_t> WindowList(xcb_window_t window, xcb_atom_t property);

  xcb_connection_t* connection_ = nullptr;
  bool abandoned_ = false;  // an answer did not come in time
  xcb_screen_t* screen_ = nullptr;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  bool pidsKnown_ = false;  // the server tells its local clients' process ids (X-Resource)
  bool composite_ = false;  // the server has the overlay window
  xcb_atom_t compositor_ = XCB_ATOM_NONE;  // the selection a running compositor owns
  uint8_t compositorNotify_ = 0;           // XFixes' selection notify event on this server; 0: none
  xcb_window_t overlay_ = XCB_WINDOW_NONE;  // held from Hold on, while connected
  std::vector<xcb_window_t>& hiddenDocks_;
  bool keyboard_ = false;
  bool keyboardHeld_ = false;
  bool pointer_ = false;
  xcb_atom_t coverAtom_ = XCB_ATOM_NONE;
  xcb_atom_t heldAtom_ = XCB_ATOM_NONE;
  xcb_atom_t clientList_ = XCB_ATOM_NONE;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
};

}  // namespace varnok::watchdog
