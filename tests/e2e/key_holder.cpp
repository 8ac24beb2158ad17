// key-holder MASK KEYSYM: another client that holds one key combination on the root window,
// as a desktop's own shortcut does, so a test can see what a hot key that is taken does.
// MASK is the X modifier mask (Shift 0x1, Lock 0x2, Control 0x4, Mod1 0x8, Mod2 0x10, ...),
// KEYSYM the key's symbol (F1 is 0xffbe); both in C notation. Grabs the combination on every
// key that gives the symbol, prints "held" and keeps it until it is ended; prints "taken"
// and ends with 1 when another client holds it already.
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
struct Free {
  void operator()(void* p) const { std::free(p); }
};
struct FreeSymbols {
  void operator()(xcb_key_symbols_t* s) const { xcb_key_symbols_free(s); }
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: key-holder MASK KEYSYM\n");
    return 2;
  }
  const auto mask = static_cast<uint16_t>(std::strtoul(argv[1], nullptr, 0));
  const auto keysym = static_cast<xcb_keysym_t>(std::strtoul(argv[2], nullptr, 0));
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  std::unique_ptr<xcb_key_symbols_t, FreeSymbols> symbols(xcb_key_symbols_alloc(c));
  std::unique_ptr<xcb_keycode_t, Free> codes(xcb_key_symbols_get_keycode(symbols.get(), keysym));
  if (!codes || *codes == XCB_NO_SYMBOL) {
    std::fprintf(stderr, "key-holder: no key gives 0x%x\n", keysym);
    return 1;
  }
  for (const xcb_keycode_t* k = codes.get(); *k != XCB_NO_SYMBOL; ++k) {
    std::unique_ptr<xcb_generic_error_t, Free> error(xcb_request_check(
        c, xcb_grab_key_checked(c, 0, root, mask, *k, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
    if (error) {
      std::printf("taken\n");
      return 1;
    }
  }
  std::printf("held\n");
  std::fflush(stdout);
  // The grabs end with the connection, when the process is ended.
  for (;;) pause();
}
