// grab-holder: another client that holds the keyboard and the pointer, as an open menu does,
// so a test can see what the lock does while it cannot take them. Prints "held" once it has
// both and keeps them until it is ended.
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
struct Free {
  void operator()(void* p) const { std::free(p); }
};
}  // namespace

int main() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  std::unique_ptr<xcb_grab_keyboard_reply_t, Free> keyboard(xcb_grab_keyboard_reply(
      c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
      nullptr));
  std::unique_ptr<xcb_grab_pointer_reply_t, Free> pointer(xcb_grab_pointer_reply(
      c,
      xcb_grab_pointer(c, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                       XCB_CURRENT_TIME),
      nullptr));
  const bool gotKeyboard = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
  const bool gotPointer = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
  if (!gotKeyboard || !gotPointer) {
    std::fprintf(stderr, "grab-holder: cannot grab%s%s\n", gotKeyboard ? "" : " the keyboard",
                 gotPointer ? "" : " the pointer");
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  // The grabs end with the connection, when the process is ended.
  for (;;) pause();
}
