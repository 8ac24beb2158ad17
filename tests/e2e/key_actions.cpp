// key-actions [DEVICE]: the actions of every key that has some in a keyboard's keymap (the
// core keyboard's without DEVICE, an X input device id), a line a key: its keycode, then
// each action's eight bytes in hex. The keymap's text form (xkbcomp) shows only the actions
// written out by hand, not those the server derives from the symbols.
#include <X11/XKBlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  int event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
  Display* display = XkbOpenDisplay(nullptr, &event, &error, &major, &minor, &reason);
  if (!display) return 1;
  const unsigned device = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : XkbUseCoreKbd;
  XkbDescPtr xkb = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask | XkbKeyActionsMask, device);
  if (!xkb) return 1;
  for (int keycode = xkb->min_key_code; keycode <= xkb->max_key_code; ++keycode) {
    if (!XkbKeyHasActions(xkb, keycode)) continue;
    std::printf("%d", keycode);
    const XkbAction* actions = XkbKeyActionsPtr(xkb, keycode);
    for (int i = 0; i < XkbKeyNumActions(xkb, keycode); ++i) {
      const auto* bytes = reinterpret_cast<const unsigned char*>(&actions[i]);
      std::printf(" ");
      for (size_t b = 0; b < sizeof(XkbAction); ++b) std::printf("%02x", bytes[b]);
    }
    std::printf("\n");
  }
  XkbFreeKeyboard(xkb, 0, True);
  XCloseDisplay(display);
  return 0;
}
