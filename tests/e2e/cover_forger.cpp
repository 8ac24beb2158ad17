// cover-forger WATCHDOG: another client forging the lock's hand-over marks, for the crash tests.
// It waits for the crash watchdog WATCHDOG to start the program again and stops that child at
// once (SIGSTOP: it shows nothing), then maps a 1x1 override-redirect window carrying the lock
// cover's mark and the mark that the grabs are held (_VARNOK_LOCK_COVER and _VARNOK_LOCK_HELD,
// both the child's process id), as any client may write any property. Prints "forged PID"
// once the server has it, and keeps the window until it is killed.
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "watchdog/Protocol.h"

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The first child of `parent`, polled every millisecond for up to 30 s; 0 when none came.
pid_t FirstChild(const std::string& parent) {
  const std::string path = "/proc/" + parent + "/task/" + parent + "/children";
  for (int i = 0; i < 30000; ++i) {
    pid_t child = 0;
    if (std::ifstream(path) >> child && child > 0) return child;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cover-forger WATCHDOG\n");
    return 2;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  const pid_t child = FirstChild(argv[1]);
  if (child == 0 || kill(child, SIGSTOP) != 0) return 1;
  const auto pid = static_cast<uint32_t>(child);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t values[] = {screen->black_pixel, 1};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
  for (const char* mark : {varnok::watchdog::kCoverProperty, varnok::watchdog::kHeldProperty})
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, mark), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
  xcb_map_window(c, window);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  std::cout << "forged " << child << std::endl;
  for (;;) pause();
}
