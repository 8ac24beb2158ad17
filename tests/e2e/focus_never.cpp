// Preloaded into the program for a lock whose windows get the input focus late: every focus
// request the program makes is dropped, so the focus stays where the window manager left it
// (the furthest a loaded machine can delay it). Other programs are left alone.
#include <xcb/xcb.h>

#include <dlfcn.h>

#include <cerrno>
#include <cstring>

extern "C" xcb_void_cookie_t xcb_set_input_focus(xcb_connection_t* c, uint8_t revert_to,
                                                 xcb_window_t focus, xcb_timestamp_t time) {
  using SetFocus = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t, xcb_timestamp_t);
  static const auto next = reinterpret_cast<SetFocus>(dlsym(RTLD_NEXT, "xcb_set_input_focus"));
  static const bool program = std::strcmp(program_invocation_short_name, "varnok") == 0;
  if (program) return {0};
  return next(c, revert_to, focus, time);
}
