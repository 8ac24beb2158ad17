// overlay-probe: another client raising an override-redirect window every millisecond over a
// screen locker, and the share of the time that window can be seen. For bench/overlay.sh.
//
//   overlay-probe MS       floods for MS ms; prints "shown PERCENT RAISES"
//
// The window (300x300 near the top left) asks for its visibility events: the share is the
// time between a VisibilityNotify other than FullyObscured and the next FullyObscured, over
// the whole flood. A locker that keeps its window above by raising it back loses to each
// raise until it has answered it; one that draws in the Composite overlay window (above
// every ordinary window) is never below.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "x_probe.h"

int main(int argc, char** argv) {
  using Clock = std::chrono::steady_clock;
  const int ms = argc == 2 ? std::atoi(argv[1]) : 0;
  if (ms <= 0) {
    std::fprintf(stderr, "usage: overlay-probe MS\n");
    return 2;
  }
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) return 1;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
  const xcb_screen_t* screen = it.data;
  const xcb_window_t window = xcb_generate_id(c);
  const uint32_t values[] = {0xff0000, 1, XCB_EVENT_MASK_VISIBILITY_CHANGE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 50, 50, 300, 300, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  xcb_map_window(c, window);
  xprobe::Sync(c);

  const auto t0 = Clock::now();
  const auto end = t0 + std::chrono::milliseconds(ms);
  bool shown = false;
  auto since = t0;
  Clock::duration shownFor{};
  long raises = 0;
  const uint32_t above = XCB_STACK_MODE_ABOVE;
  for (auto next = t0; Clock::now() < end; next += std::chrono::milliseconds(1)) {
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(c);
    ++raises;
    // Events until the next raise, each taken as it arrives.
    while (Clock::now() < next && Clock::now() < end) {
      while (xprobe::Reply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
        if ((event->response_type & 0x7F) != XCB_VISIBILITY_NOTIFY) continue;
        const auto* visibility = reinterpret_cast<xcb_visibility_notify_event_t*>(event.get());
        const bool now = visibility->state != XCB_VISIBILITY_FULLY_OBSCURED;
        const auto at = Clock::now();
        if (shown) shownFor += at - since;
        shown = now;
        since = at;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }
  if (shown) shownFor += Clock::now() - since;
  const double total = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("shown %.3f %ld\n", 100.0 * std::chrono::duration<double>(shownFor).count() / total,
              raises);
  xcb_disconnect(c);
}
