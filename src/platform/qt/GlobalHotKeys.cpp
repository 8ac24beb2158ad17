#include "platform/qt/GlobalHotKeys.h"

#include <algorithm>
#include <string>

#include "platform/Keys.h"
#include "platform/Messages.h"
#include "platform/qt/Trace.h"
#include "platform/qt/VirtualKeys.h"
#include "platform/qt/X11.h"

namespace varnok::platform {

namespace {

// Caps Lock and Num Lock (Mod2 on every common map) must not keep a hot key from working.
constexpr uint16_t kLocks = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;
constexpr uint16_t kLockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, kLocks};
// The key modifiers of an event's state; the rest are pointer buttons.
constexpr uint16_t kKeyModifiers = 0xFF;

uint16_t XModifiers(uint32_t modifiers) {
  return static_cast<uint16_t>((modifiers & MOD_ALT ? XCB_MOD_MASK_1 : 0) |
                               (modifiers & MOD_CONTROL ? XCB_MOD_MASK_CONTROL : 0) |
                               (modifiers & MOD_SHIFT ? XCB_MOD_MASK_SHIFT : 0) |
                               (modifiers & MOD_WIN ? XCB_MOD_MASK_4 : 0));
}

}  // namespace

GlobalHotKeys::GlobalHotKeys(KeySymbols& symbols, WindowProcedures& procedures, EventLog& log)
    : symbols_(symbols), procedures_(procedures), log_(log) {}

GlobalHotKeys::~GlobalHotKeys() {
  for (const HotKey& key : keys_) ReleaseGrabs(key.grabs);
}

bool GlobalHotKeys::Register(WindowHandle window, int id, uint32_t modifiers, uint32_t virtualKey) {
  modifiers &= MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;
  for (const HotKey& key : keys_) {
    if (key.window == window && key.id == id) return false;
    // The server lets a client grab a combination twice; the platform does not.
    if (virtualKey != 0 && key.virtualKey == virtualKey && key.modifiers == modifiers) return false;
  }
  HotKey key{window, id, modifiers, virtualKey, XModifiers(modifiers), {}};
  if (!TakeGrabs(key)) return false;
  keys_.push_back(std::move(key));
  return true;
}

bool GlobalHotKeys::Unregister(WindowHandle window, int id) {
  auto it = std::find_if(keys_.begin(), keys_.end(),
                         [&](const HotKey& k) { return k.window == window && k.id == id; });
  if (it == keys_.end()) return false;
  ReleaseGrabs(it->grabs);
  keys_.erase(it);
  return true;
}

bool GlobalHotKeys::TakeGrabs(HotKey& key) {
  key.grabs.clear();
  xcb_connection_t* c = x11::Connection();
  if (!c) return true;  // no keyboard to grab: registered, and nothing can press it
  std::vector<xcb_keycode_t> codes;
  for (uint32_t keysym : KeysymsOfVirtualKey(key.virtualKey))
    for (xcb_keycode_t code : symbols_.KeyCodes(keysym))
      if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);

  // Every request goes out first, then the answers are read: one round trip.
  std::vector<std::pair<Grab, xcb_void_cookie_t>> requests;
  for (xcb_keycode_t code : codes)
    for (uint16_t locks : kLockVariants) {
      const Grab grab{code, static_cast<uint16_t>(key.mask | locks)};
      requests.emplace_back(grab, xcb_grab_key_checked(c, 0, x11::Root(), grab.modifiers, code,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
  bool taken = false;
  for (const auto& [grab, cookie] : requests) {
    const x11::Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    if (!error)
      key.grabs.push_back(grab);
    else
      taken = true;  // BadAccess: another client holds the combination on this key
  }
  if (!taken) return true;
  ReleaseGrabs(key.grabs);
  key.grabs.clear();
  return false;
}

void GlobalHotKeys::ReleaseGrabs(const std::vector<Grab>& grabs) {
  xcb_connection_t* c = x11::Connection();
  if (!c || grabs.empty()) return;
  for (const Grab& grab : grabs) xcb_ungrab_key(c, grab.code, x11::Root(), grab.modifiers);
  xcb_flush(c);
}

bool GlobalHotKeys::OnKeyPress(const xcb_key_press_event_t& event) {
  const uint16_t state = event.state & kKeyModifiers & ~kLocks;
  for (const HotKey& key : keys_) {
    if (key.mask != state) continue;
    const bool ours = std::any_of(key.grabs.begin(), key.grabs.end(),
                                  [&](const Grab& g) { return g.code == event.detail; });
    if (!ours) continue;
    // Copies: the window's procedure may unregister hot keys while it runs.
    const WindowHandle window = key.window;
    const int id = key.id;
    const intptr_t lParam =
        MAKELPARAM(static_cast<int>(key.modifiers), static_cast<int>(key.virtualKey));
    trace::Line("hotkey %d %lld", id, trace::NowNs());
    procedures_.Send(window, WM_HOTKEY, static_cast<uintptr_t>(id), lParam);
    return true;
  }
  return false;
}

void GlobalHotKeys::Regrab() {
  for (const HotKey& key : keys_) ReleaseGrabs(key.grabs);
  for (HotKey& key : keys_)
    if (!TakeGrabs(key))
      log_.LogEvent("hot key " + std::to_string(key.id) +
                    ": another program holds its keys since the keyboard map changed");
}

}  // namespace varnok::platform
