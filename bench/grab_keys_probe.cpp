// grab-keys-probe: what a grab-breaking key (XKB's XF86Ungrab or XF86ClearGrab) does to a
// screen locker's hold on the keyboard, seen by another client. For bench/grab_keys.sh.
//
//   grab-keys-probe        commands on stdin, one a line; replies on stdout
//
// At start it maps a full-screen override-redirect window (the locker stays above it) and
// moves the pointer over it. It plays the other client at its most eager: before each key it
// types it gives its window the focus, so a key nobody has grabbed lands here.
//   self        types one key with XTEST; "self N": N presses arrived (run it unlocked)
//   held        "held 1" while another client holds the keyboard, else "held 0"
//   press KEYSYM MS
//               presses Ctrl+Alt+KEYSYM (the keysym's name, e.g. KP_Multiply) with XTEST,
//               then for MS ms types a key every 0.5 ms and tries to grab the keyboard
//               itself (let go at once): each try that succeeds counts the time since the
//               one before as uncovered. "done UNCOVERED_US LEAKED SENT"; "error ..."
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "x_probe.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

using xprobe::Reply;

class Probe {
 public:
  Probe() {
    int screenNumber = 0;
    c_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c_)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    screen_ = it.data;
    typed_ = Keycode(XK_x);
    window_ = xcb_generate_id(c_);
    const uint32_t values[] = {0x204060, 1, XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen_->root, 0, 0,
                      screen_->width_in_pixels, screen_->height_in_pixels, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    // Below everything mapped already: the locker is started after it.
    const uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(c_, window_, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    xcb_map_window(c_, window_);
    // A key that reaches the root counts as leaked too.
    const uint32_t rootMask = XCB_EVENT_MASK_KEY_PRESS;
    xcb_change_window_attributes(c_, screen_->root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_warp_pointer(c_, XCB_NONE, screen_->root, 0, 0, 0, 0,
                     static_cast<int16_t>(screen_->width_in_pixels / 2),
                     static_cast<int16_t>(screen_->height_in_pixels / 2));
    Sync();
  }
  ~Probe() {
    if (c_) xcb_disconnect(c_);
  }

  bool Ok() const { return c_ && !xcb_connection_has_error(c_) && typed_ != 0; }

  std::string Self() {
    Drain();
    Type();
    Sync();
    return "self " + std::to_string(Drain());
  }

  std::string Held() {
    const bool free = GrabKeyboard() == XCB_GRAB_STATUS_SUCCESS;
    if (free) xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
    Sync();
    Drain();
    return free ? "held 0" : "held 1";
  }

  std::string Press(const std::string& keysymName, int ms) {
    const KeySym keysym = XStringToKeysym(keysymName.c_str());
    const xcb_keycode_t key = keysym == NoSymbol ? 0 : Keycode(static_cast<xcb_keysym_t>(keysym));
    const xcb_keycode_t control = Keycode(XK_Control_L), alt = Keycode(XK_Alt_L);
    if (!key || !control || !alt) return "error no key for Ctrl, Alt or " + keysymName;
    Drain();
    for (xcb_keycode_t k : {control, alt, key})
      xcb_test_fake_input(c_, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (xcb_keycode_t k : {key, alt, control})
      xcb_test_fake_input(c_, XCB_KEY_RELEASE, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    const auto t0 = Clock::now();
    auto last = t0;
    long long uncoveredUs = 0;
    int leaked = 0, sent = 0;
    for (auto next = t0; Clock::now() - t0 < std::chrono::milliseconds(ms);
         next += std::chrono::microseconds(500)) {
      Type();
      ++sent;
      // The grab's answer comes after every key typed before it has been delivered.
      const uint8_t status = GrabKeyboard();
      const auto now = Clock::now();
      leaked += Drain();
      if (status == XCB_GRAB_STATUS_SUCCESS) {
        uncoveredUs += std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
        xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
        xcb_flush(c_);
      }
      last = now;
      std::this_thread::sleep_until(next);
    }
    std::ostringstream out;
    out << "done " << uncoveredUs << ' ' << leaked << ' ' << sent;
    return out.str();
  }

 private:
  xcb_keycode_t Keycode(xcb_keysym_t keysym) { return xprobe::Keycode(c_, keysym); }

  void Sync() { xprobe::Sync(c_); }

  void Type() {
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    xcb_test_fake_input(c_, XCB_KEY_PRESS, typed_, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_RELEASE, typed_, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  }

  uint8_t GrabKeyboard() { return xprobe::GrabKeyboard(c_, window_); }

  // Key presses that reached this client since the last look.
  int Drain() {
    int presses = 0;
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(c_)})
      if ((event->response_type & 0x7F) == XCB_KEY_PRESS) ++presses;
    return presses;
  }

  xcb_connection_t* c_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  xcb_keycode_t typed_ = 0;
};

}  // namespace

int main() {
  Probe probe;
  if (!probe.Ok()) {
    std::fprintf(stderr, "grab-keys-probe: no display, no XTEST or no key for 'x'\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream words(line);
    std::string command, keysym;
    int ms = 0;
    words >> command >> keysym >> ms;
    std::string reply;
    if (command == "self")
      reply = probe.Self();
    else if (command == "held")
      reply = probe.Held();
    else if (command == "press" && !keysym.empty() && ms > 0)
      reply = probe.Press(keysym, ms);
    else
      reply = "error unknown command " + line;
    std::printf("%s\n", reply.c_str());
    std::fflush(stdout);
  }
}
