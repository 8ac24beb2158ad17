// crash-probe: how fast the crash watchdog holds the screen again after the program dies while
// locked, and whether keys typed meanwhile reach another client. For bench/crash.sh.
//
//   crash-probe            commands on stdin, one a line; replies on stdout
//
// At start it maps a full-screen override-redirect window of its own (the lock stays above
// it) and moves the pointer over it. By default it plays the other client at its most eager:
// whenever it types it first gives its window the focus, so any key that nobody has grabbed
// lands here. With "passive" it leaves the focus where the X server and the window manager
// put it (after the program's death the root, so the window under the pointer).
//   self        types one key press with XTEST; "self N": N presses arrived here (1 when the
//               probe can see leaks at all; run it while nothing is locked)
//   kill PID [passive]
//               kills the locked program PID with SIGKILL (t0), then every 0.5 ms types a key
//               and tries to grab the keyboard itself; once the program's cover is destroyed
//               (its grab goes with it) an AlreadyGrabbed answer means the screen is held
//               again (t1). An own grab that succeeds is let go at once.
//               "held US LEAKED COVER SENT": t1 - t0 in microseconds, presses that arrived
//               here, 1 when a window named varnok-watchdog is mapped, presses typed;
//               "timeout US LEAKED SENT" after 5 s.
//   watch MS    for MS milliseconds, while the caller attacks the lock, types a key every
//               0.5 ms (taking the focus first) and tries to grab the keyboard itself: time
//               from a grab of its own that succeeds (nobody holds the keyboard) to the next
//               that fails counts as uncovered. "watched US_UNCOVERED LEAKED SENT".
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "x_probe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

using xprobe::Reply;

constexpr xcb_keysym_t kTypedKey = 'x';

class Probe {
 public:
  Probe() {
    int screenNumber = 0;
    c_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c_)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    screen_ = it.data;
    coverAtom_ = Atom("_VARNOK_LOCK_COVER");
    keycode_ = Keycode(kTypedKey);
    window_ = xcb_generate_id(c_);
    const uint32_t values[] = {0x206020, 1, XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen_->root, 0, 0,
                      screen_->width_in_pixels, screen_->height_in_pixels, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c_, window_);
    // Destroyed windows (the program's cover) are seen on the root; a key that reaches the
    // root itself counts as leaked as well.
    const uint32_t rootMask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS};
    xcb_change_window_attributes(c_, screen_->root, XCB_CW_EVENT_MASK, rootMask);
    xcb_warp_pointer(c_, XCB_NONE, screen_->root, 0, 0, 0, 0,
                     static_cast<int16_t>(screen_->width_in_pixels / 2),
                     static_cast<int16_t>(screen_->height_in_pixels / 2));
    Sync();
  }
  ~Probe() {
    if (c_) xcb_disconnect(c_);
  }

  bool Ok() const { return c_ && !xcb_connection_has_error(c_) && keycode_ != 0; }

  std::string Self() {
    Drain();
    Type();
    Sync();
    return "self " + std::to_string(Drain().presses);
  }

  std::string Watch(std::chrono::milliseconds span) {
    Drain();
    const auto t0 = Clock::now();
    Clock::duration uncovered{};
    // Since when nobody holds the keyboard, while `open`.
    bool open = false;
    Clock::time_point openSince{};
    int leaked = 0, sent = 0;
    for (auto next = t0; Clock::now() - t0 < span; next += std::chrono::microseconds(500)) {
      Type();
      ++sent;
      const uint8_t status = GrabKeyboard();
      const auto answered = Clock::now();
      leaked += Drain().presses;
      if (status == XCB_GRAB_STATUS_SUCCESS) {
        if (!std::exchange(open, true)) openSince = answered;
        xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
        xcb_flush(c_);
      } else if (std::exchange(open, false)) {
        uncovered += answered - openSince;
      }
      std::this_thread::sleep_until(next);
    }
    if (open) uncovered += Clock::now() - openSince;
    return "watched " +
           std::to_string(
               std::chrono::duration_cast<std::chrono::microseconds>(uncovered).count()) +
           " " + std::to_string(leaked) + " " + std::to_string(sent);
  }

  std::string Kill(pid_t pid, bool takeFocus) {
    const xcb_window_t cover = ProgramCover(pid);
    if (cover == XCB_WINDOW_NONE) return "error no cover of " + std::to_string(pid);
    Drain();
    if (kill(pid, SIGKILL) != 0) return "error cannot kill " + std::to_string(pid);
    const auto t0 = Clock::now();
    int leaked = 0, sent = 0;
    bool coverGone = false;
    std::optional<Clock::time_point> held;
    bool watchdogSeen = false;
    for (auto next = t0;; next += std::chrono::microseconds(500)) {
      const auto now = Clock::now();
      if (now - t0 > std::chrono::seconds(5))
        return "timeout " + Micros(t0, now) + " " + std::to_string(leaked) + " " +
               std::to_string(sent);
      Type(takeFocus);
      ++sent;
      // The grab's answer comes after every key typed before it has been delivered.
      const uint8_t status = GrabKeyboard();
      const auto answered = Clock::now();
      const Events events = Drain(cover);
      leaked += events.presses;
      coverGone = coverGone || events.destroyed;
      if (status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
        xcb_flush(c_);
      } else if (status == XCB_GRAB_STATUS_ALREADY_GRABBED && !held) {
        // Held: by the dead program's own grab and cover, which the watchdog keeps (it holds
        // the program's connection to the X server), or by the watchdog's once they went.
        if (!coverGone || WatchdogMapped()) held = answered;
      }
      // Keys are counted on through the hand-over to the new instance (the watchdog's cover
      // goes), so a key that slips through then is a leak of this round too.
      if (held) {
        const bool mapped = WatchdogMapped();
        watchdogSeen = watchdogSeen || mapped;
        if (watchdogSeen && !mapped)
          return "held " + Micros(t0, *held) + " " + std::to_string(leaked) + " 1 " +
                 std::to_string(sent);
      }
      std::this_thread::sleep_until(next);
    }
  }

 private:
  struct Events {
    int presses = 0;
    bool destroyed = false;
  };

  static std::string Micros(Clock::time_point from, Clock::time_point to) {
    return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(to - from).count());
  }

  xcb_atom_t Atom(const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  xcb_keycode_t Keycode(xcb_keysym_t keysym) { return xprobe::Keycode(c_, keysym); }

  void Sync() { xprobe::Sync(c_); }

  // One press and release, as a user's typing, with the focus taken first if asked.
  void Type(bool takeFocus = true) {
    if (takeFocus) xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    xcb_test_fake_input(c_, XCB_KEY_PRESS, keycode_, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_RELEASE, keycode_, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  }

  uint8_t GrabKeyboard() { return xprobe::GrabKeyboard(c_, window_); }

  // The events queued so far: key presses that reached us, and whether `destroyed` went.
  Events Drain(xcb_window_t destroyed = XCB_WINDOW_NONE) {
    Events events;
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(c_)}) {
      const uint8_t type = event->response_type & 0x7F;
      if (type == XCB_KEY_PRESS) ++events.presses;
      if (type == XCB_DESTROY_NOTIFY &&
          reinterpret_cast<xcb_destroy_notify_event_t*>(event.get())->window == destroyed)
        events.destroyed = true;
    }
    return events;
  }

  // The top-level windows, with a property or name looked at on each.
  template <class Match>
  xcb_window_t FindTopLevel(Match match) {
    for (xcb_window_t w : xprobe::TopWindows(c_, screen_->root))
      if (match(w)) return w;
    return XCB_WINDOW_NONE;
  }

  Reply<xcb_get_property_reply_t> Property(xcb_window_t window, xcb_atom_t property) {
    return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, property, XCB_ATOM_ANY, 0, 64), nullptr));
  }

  xcb_window_t ProgramCover(pid_t pid) {
    return FindTopLevel([&](xcb_window_t w) {
      const auto reply = Property(w, coverAtom_);
      return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 4 &&
             *static_cast<const uint32_t*>(xcb_get_property_value(reply.get())) ==
                 static_cast<uint32_t>(pid);
    });
  }

  bool WatchdogMapped() {
    return FindTopLevel([&](xcb_window_t w) {
             const auto name = Property(w, XCB_ATOM_WM_NAME);
             if (!name ||
                 std::string(static_cast<const char*>(xcb_get_property_value(name.get())),
                             xcb_get_property_value_length(name.get())) != "varnok-watchdog")
               return false;
             Reply<xcb_get_window_attributes_reply_t> attributes(
                 xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr));
             return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
           }) != XCB_WINDOW_NONE;
  }

  xcb_connection_t* c_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  xcb_atom_t coverAtom_ = XCB_ATOM_NONE;
  xcb_keycode_t keycode_ = 0;
};

}  // namespace

int main() {
  Probe probe;
  if (!probe.Ok()) {
    std::fprintf(stderr, "crash-probe: no display, no XTEST or no key for 'x'\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (std::string line; std::getline(std::cin, line);) {
    std::string reply;
    if (line == "self") {
      reply = probe.Self();
    } else if (line.rfind("watch ", 0) == 0) {
      reply = probe.Watch(std::chrono::milliseconds(std::atoi(line.c_str() + 6)));
    } else if (line.rfind("kill ", 0) == 0) {
      const bool passive = line.ends_with(" passive");
      reply = probe.Kill(static_cast<pid_t>(std::atoi(line.c_str() + 5)), !passive);
    } else {
      reply = "error unknown command " + line;
    }
    std::printf("%s\n", reply.c_str());
    std::fflush(stdout);
  }
}
