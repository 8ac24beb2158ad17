#include "platform/qt/KeyboardHook.h"

#include <algorithm>

#include "platform/Keys.h"
#include "platform/Messages.h"
#include "platform/qt/X11.h"

namespace varnok::platform {

namespace {
constexpr uint32_t kLlkhfUp = 0x80;       // the record's flag of a key release
constexpr xcb_keycode_t kMinKeycode = 8;  // X key codes are the kernel's plus 8

// Codes that keep a key state: a key without a code of its own has none.
bool Tracked(uint32_t vk) {
  return vk > 0 && vk < VK_UNMAPPED;
}
}  // namespace

KeyboardHook::KeyboardHook(KeySymbols& symbols) : symbols_(symbols) {}

KeyboardHook::Id KeyboardHook::Add(LowLevelKeyboardProc proc) {
  const Id handle = next_++;
  hooks_.push_back(Hook{handle, std::move(proc)});
  return handle;
}

bool KeyboardHook::Remove(Id hook) {
  return std::erase_if(hooks_, [hook](const Hook& h) { return h.handle == hook; }) > 0;
}

int16_t KeyboardHook::KeyState(int virtualKey) const {
  const bool down = virtualKey >= 0 && Tracked(static_cast<uint32_t>(virtualKey)) &&
                    down_[static_cast<size_t>(virtualKey)];
  return down ? static_cast<int16_t>(0x8000) : 0;
}

void KeyboardHook::SeedKeyState() {
  xcb_connection_t* c = x11::Connection();
  if (!c) return;
  x11::Reply<xcb_query_keymap_reply_t> keymap(
      xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
  if (!keymap) return;
  down_.fill(false);
  for (int code = kMinKeycode; code < 256; ++code) {
    if (!(keymap->keys[code / 8] & (1 << (code % 8)))) continue;
    if (const uint32_t vk = symbols_.VirtualKey(static_cast<xcb_keycode_t>(code)); Tracked(vk))
      down_[vk] = true;
  }
}

bool KeyboardHook::OnKey(const xcb_key_press_event_t& event, bool press) {
  const uint32_t vk = symbols_.VirtualKey(event.detail);
  bool swallowed = false;
  if (!hooks_.empty()) {
    KBDLLHOOKSTRUCT record;
    record.vkCode = vk;
    record.scanCode = event.detail >= kMinKeycode ? event.detail - kMinKeycode : 0;
    // The state is the one before this event, so an Alt press itself counts as well.
    const bool alt = (event.state & XCB_MOD_MASK_1) || (press && vk == VK_MENU);
    const bool ctrl = (event.state & XCB_MOD_MASK_CONTROL) != 0;
    record.flags = (alt ? LLKHF_ALTDOWN : 0) | (press ? 0 : kLlkhfUp);
    record.time = event.time;
    // With Alt and without Ctrl a key is a system key, as the platform reports it.
    const bool sys = alt && !ctrl;
    const uintptr_t wParam =
        press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Newest first. A procedure may remove hooks while it runs, its own included.
    for (size_t i = hooks_.size(); i-- > 0;) {
      if (i >= hooks_.size()) continue;
      const LowLevelKeyboardProc proc = hooks_[i].proc;
      if (proc(HC_ACTION, wParam, &record) != 0) {
        swallowed = true;
        break;
      }
    }
  }
  if (Tracked(vk)) down_[vk] = press;
  return swallowed;
}

}  // namespace varnok::platform
