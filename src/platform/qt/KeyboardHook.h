// The low-level keyboard hook on X11. Every key event the program receives passes the
// installed hook procedures, newest first, before any widget sees it; one that a procedure
// swallows reaches nobody. While the keyboard is grabbed that is every key of the desktop.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/Desktop.h"

namespace varnok::platform {

class KeyboardHook : public QAbstractNativeEventFilter {
 public:
  KeyboardHook();
  ~KeyboardHook() override;
  KeyboardHook(const KeyboardHook&) = delete;
  KeyboardHook& operator=(const KeyboardHook&) = delete;

  HookHandle Add(LowLevelKeyboardProc proc);
  bool Remove(HookHandle hook);
  bool Empty() const { return hooks_.empty(); }

  // Bit 15 set: the key is down, as the key events seen so far (and the last seed) say.
  int16_t KeyState(int virtualKey) const;
  // Reads which keys are down right now: keys pressed while another client had the
  // keyboard never reached the program.
  void SeedKeyState();

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  struct SymbolsDeleter {
    void operator()(xcb_key_symbols_t* s) const { xcb_key_symbols_free(s); }
  };
  struct Hook {
    HookHandle handle;
    LowLevelKeyboardProc proc;
  };

  // True when a hook procedure swallows the event.
  bool OnKey(const xcb_key_press_event_t& event, bool press);
  int VirtualKey(xcb_keycode_t code);

  std::vector<Hook> hooks_;
  HookHandle next_ = 1;
  std::array<bool, 256> down_{};
  std::unique_ptr<xcb_key_symbols_t, SymbolsDeleter> symbols_;
};

}  // namespace varnok::platform
