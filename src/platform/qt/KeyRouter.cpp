/*
 * Routes each X key event Qt receives through the keyboard hook and then, for presses only, the
 * hot keys, returning true to keep it from Qt; keyboard map changes clear the cached symbols and
 * regrab the hot keys.
 */
#include "platform/qt/KeyRouter.h"

namespace varnok::platform {

bool KeyRouter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // Clearing the top bit makes events sent with SendEvent count as real ones, so forwarded keys
  // take the same road.
  const uint8_t type = event->response_type & ~0x80;
  if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
    const auto& key = *reinterpret_cast<const xcb_key_press_event_t*>(event);
    const bool press = type == XCB_KEY_PRESS;
    if (hook_.OnKey(key, press)) return true;
    // Releases never reach the hot keys, so a release the hook lets through always goes on to Qt.
    return press && hotKeys_.OnKeyPress(key);
  }
  if (KeySymbols::IsMappingChange(*event)) {
    // Qt reads the new map itself; the event goes on to it.
    symbols_.Reset();
    hotKeys_.Regrab();
  }
  return false;
}

}  // namespace varnok::platform
