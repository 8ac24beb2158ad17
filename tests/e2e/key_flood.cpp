// key-flood: another client typing without pause, with XTEST, for the lock's input flood
// test and bench/keyflood.sh.
//
//   key-flood RATE SECONDS   presses and releases the key "a" RATE times a second (0: as fast
//                            as the X server takes them) for SECONDS, or until SIGTERM or
//                            SIGINT; then prints "sent N US": the presses and the
//                            microseconds they took
//
// A round trip every batch keeps the X server's queue of requests short: the flood is as
// fast as the server turns presses into events, and no faster.
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr xcb_keysym_t kKey = 'a';
constexpr int kBatch = 50;

volatile sig_atomic_t stop = 0;

xcb_keycode_t Keycode(xcb_connection_t* c, xcb_keysym_t keysym) {
  xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
  xcb_keycode_t* codes = symbols ? xcb_key_symbols_get_keycode(symbols, keysym) : nullptr;
  const xcb_keycode_t code = codes ? codes[0] : 0;
  std::free(codes);
  if (symbols) xcb_key_symbols_free(symbols);
  return code == XCB_NO_SYMBOL ? 0 : code;
}

// A round trip: the server has handled every press sent before it.
void Sync(xcb_connection_t* c) {
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: key-flood RATE SECONDS\n");
    return 2;
  }
  const double rate = std::strtod(argv[1], nullptr);
  const double seconds = std::strtod(argv[2], nullptr);
  struct sigaction action {};
  action.sa_handler = [](int) { stop = 1; };
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 2;
  const xcb_keycode_t key = Keycode(c, kKey);
  if (key == 0) return 2;

  const auto start = Clock::now();
  const auto end =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  long sent = 0;
  while (!stop && Clock::now() < end && !xcb_connection_has_error(c)) {
    for (int i = 0; i < kBatch; ++i) {
      xcb_test_fake_input(c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
      xcb_test_fake_input(c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    sent += kBatch;
    Sync(c);
    if (rate > 0)
      std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(sent / rate)));
  }
  const auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
  std::printf("sent %ld %lld\n", sent, static_cast<long long>(us));
  xcb_disconnect(c);
  return 0;
}
