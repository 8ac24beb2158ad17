// grab_probe COMMAND [ARG...]: starts a screen locker and tells when it has taken the
// keyboard, the same way for every locker. The probe holds the input focus on a window of
// its own; a keyboard grab by another client takes the focus from it with a FocusOut of mode
// Grab, so the moment is seen without touching the grab. A locker that moves the focus first
// (FocusOut of mode Normal) is watched from then on by trying to grab the keyboard until that
// fails because the locker holds it.
// Prints "pid PID" (also the locker's process group) and "grab_ms MS" (from just before the
// start to the grab), then waits for the locker to end, so whoever ends it finds it reaped.
// Without a grab within 10 s it ends the locker and exits 1.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Free {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, Free>;

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The next event within `timeoutMs`, or null.
Reply<xcb_generic_event_t> NextEvent(xcb_connection_t* c, int timeoutMs) {
  if (auto* e = xcb_poll_for_event(c)) return Reply<xcb_generic_event_t>(e);
  pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
  if (poll(&fd, 1, timeoutMs) <= 0) return nullptr;
  return Reply<xcb_generic_event_t>(xcb_poll_for_event(c));
}

bool KeyboardTaken(xcb_connection_t* c, xcb_window_t root) {
  Reply<xcb_grab_keyboard_reply_t> r(xcb_grab_keyboard_reply(
      c, xcb_grab_keyboard(c, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
      nullptr));
  if (r && r->status == XCB_GRAB_STATUS_SUCCESS) {
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    xcb_flush(c);
    return false;
  }
  return r && (r->status == XCB_GRAB_STATUS_ALREADY_GRABBED || r->status == XCB_GRAB_STATUS_FROZEN);
}

int Grabbed(double ms, pid_t locker) {
  std::printf("grab_ms %.3f\n", ms);
  std::fflush(stdout);
  waitpid(locker, nullptr, 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: grab_probe COMMAND [ARG...]\n");
    return 2;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

  // An override-redirect window: no window manager decides about its focus.
  const xcb_window_t w = xcb_generate_id(c);
  const uint32_t values[] = {1, XCB_EVENT_MASK_FOCUS_CHANGE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  xcb_map_window(c, w);
  xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
  xcb_flush(c);
  bool focused = false;
  for (double end = NowMs() + 5000; !focused && NowMs() < end;) {
    auto e = NextEvent(c, 100);
    focused = e && (e->response_type & 0x7f) == XCB_FOCUS_IN;
  }
  if (!focused) {
    std::fprintf(stderr, "grab_probe: no focus\n");
    return 1;
  }

  // A locker of an earlier run may not have let go yet.
  for (double end = NowMs() + 2000; KeyboardTaken(c, screen->root); usleep(1000)) {
    if (NowMs() > end) {
      std::fprintf(stderr, "grab_probe: the keyboard is already grabbed\n");
      return 1;
    }
  }

  // That check's own grab moved the focus events of its own; they are all in after a round
  // trip, and none of them is the locker's.
  Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  while (Reply<xcb_generic_event_t>(xcb_poll_for_event(c))) {
  }

  const double start = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    // Its own process group, so the locker and its helpers can be ended together.
    setpgid(0, 0);
    // The locker may outlive the probe: it must not hold the probe's output open.
    if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDOUT_FILENO);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  std::printf("pid %d\n", pid);
  std::fflush(stdout);

  bool watching = true;  // waiting for the focus to go; then polling the keyboard
  for (const double end = start + 10000; NowMs() < end;) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      std::fprintf(stderr, "grab_probe: %s ended before it grabbed the keyboard\n", argv[1]);
      return 1;
    }
    if (watching) {
      auto e = NextEvent(c, 50);
      if (!e || (e->response_type & 0x7f) != XCB_FOCUS_OUT) continue;
      const auto* out = reinterpret_cast<xcb_focus_out_event_t*>(e.get());
      if (out->mode == XCB_NOTIFY_MODE_GRAB) return Grabbed(NowMs() - start, pid);
      watching = false;
    } else if (KeyboardTaken(c, screen->root)) {
      return Grabbed(NowMs() - start, pid);
    } else {
      usleep(200);
    }
  }
  std::fprintf(stderr, "grab_probe: no grab within 10 s\n");
  kill(-pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return 1;
}
