// grab-thief: another client racing the lock for the keyboard (and the pointer), for the crash
// tests. It has a small override-redirect window of its own (the lock stays above it).
//
//   grab-thief      commands on stdin, one a line; replies on stdout
//     try           one keyboard grab: "free" when it got it (let go at once), else "held"
//     try-pointer   the same with one pointer grab
//     race          "racing", then until "stop", every millisecond: gives its window the
//                   focus, types a key with XTEST and tries the keyboard grab (one it gets is
//                   let go at once)
//     race-pointer  the same, and the pointer grab beside the keyboard's each time
//     stop          "stopped GRABBED LEAKED TYPED POINTER": the keyboard grabs it got, the key
//                   presses that reached it, the keys it typed and the pointer grabs it got
//                   while racing
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "x_probe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using xprobe::Reply;

class Thief {
 public:
  explicit Thief(xcb_connection_t* c) : c_(c) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    key_ = xprobe::Keycode(c_, 'x');
    window_ = xcb_generate_id(c_);
    const uint32_t values[] = {screen->black_pixel, 1, XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 16, 16, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c_, window_);
    // A key that reaches the root (the focus falls there) is one that reached us too.
    const uint32_t rootMask[] = {XCB_EVENT_MASK_KEY_PRESS};
    xcb_change_window_attributes(c_, screen->root, XCB_CW_EVENT_MASK, rootMask);
    xprobe::Sync(c_);
  }
  bool Ok() const { return !xcb_connection_has_error(c_) && key_ != 0; }

  // The grab's answer comes after every key typed before it has been delivered. The pointer
  // grab, when asked for, goes out beside it: one round trip for both.
  bool Grab(bool pointerToo = false) {
    const xcb_grab_keyboard_cookie_t keyboard = xcb_grab_keyboard(
        c_, 0, window_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    std::optional<xcb_grab_pointer_cookie_t> pointer;
    if (pointerToo)
      pointer = xcb_grab_pointer(c_, 0, window_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                                 XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    Reply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(c_, keyboard, nullptr));
    const bool got = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    if (got) xcb_ungrab_keyboard(c_, XCB_CURRENT_TIME);
    if (pointer) {
      Reply<xcb_grab_pointer_reply_t> pointerReply(xcb_grab_pointer_reply(c_, *pointer, nullptr));
      if (pointerReply && pointerReply->status == XCB_GRAB_STATUS_SUCCESS) {
        ++pointerGrabbed_;
        xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
      }
    }
    xcb_flush(c_);
    while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(c_)})
      if ((event->response_type & 0x7F) == XCB_KEY_PRESS) ++leaked_;
    return got;
  }

  bool GrabPointer() {
    Reply<xcb_grab_pointer_reply_t> reply(xcb_grab_pointer_reply(
        c_,
        xcb_grab_pointer(c_, 0, window_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                         XCB_NONE, XCB_CURRENT_TIME),
        nullptr));
    const bool got = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    if (got) xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    return got;
  }

  void Steal(bool pointerToo) {
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    xcb_test_fake_input(c_, XCB_KEY_PRESS, key_, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c_, XCB_KEY_RELEASE, key_, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    ++typed_;
    if (Grab(pointerToo)) ++grabbed_;
  }

  void Reset() { grabbed_ = leaked_ = typed_ = pointerGrabbed_ = 0; }
  std::string Counts() const {
    return std::to_string(grabbed_) + " " + std::to_string(leaked_) + " " + std::to_string(typed_) +
           " " + std::to_string(pointerGrabbed_);
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  xcb_keycode_t key_ = 0;
  long grabbed_ = 0, leaked_ = 0, typed_ = 0, pointerGrabbed_ = 0;
};

}  // namespace

int main() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  Thief thief(c);
  if (!thief.Ok()) {
    std::fprintf(stderr, "grab-thief: no XTEST or no key for 'x'\n");
    return 1;
  }
  bool racing = false, pointerToo = false;
  auto next = std::chrono::steady_clock::now();
  for (;;) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, racing ? 0 : -1) > 0) {
      std::string line;
      if (!std::getline(std::cin, line)) return 0;
      std::string reply;
      if (line == "try") {
        reply = thief.Grab() ? "free" : "held";
      } else if (line == "try-pointer") {
        reply = thief.GrabPointer() ? "free" : "held";
      } else if (line == "race" || line == "race-pointer") {
        thief.Reset();
        racing = true;
        pointerToo = line == "race-pointer";
        reply = "racing";
      } else if (line == "stop") {
        racing = false;
        reply = "stopped " + thief.Counts();
      } else {
        reply = "error unknown command " + line;
      }
      std::printf("%s\n", reply.c_str());
      std::fflush(stdout);
    }
    if (!racing) continue;
    thief.Steal(pointerToo);
    next += std::chrono::milliseconds(1);
    const auto now = std::chrono::steady_clock::now();
    if (next < now) next = now;
    std::this_thread::sleep_until(next);
  }
}
