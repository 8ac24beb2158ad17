// The one road of a key event through the program: the keyboard hook first (a key it
// swallows reaches nobody), then the global hot keys (a press that matches one becomes
// WM_HOTKEY and goes no further), then Qt, which gives it to the focused window. One native
// event filter keeps that order whatever else is installed.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include "platform/Messages.h"
#include "platform/qt/GlobalHotKeys.h"
#include "platform/qt/KeySymbols.h"
#include "platform/qt/KeyboardHook.h"

namespace varnok::platform {

class KeyRouter : public QAbstractNativeEventFilter {
 public:
  KeyRouter(KeySymbols& symbols, KeyboardHook& hook, GlobalHotKeys& hotKeys)
      : symbols_(symbols), hook_(hook), hotKeys_(hotKeys) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  KeySymbols& symbols_;
  KeyboardHook& hook_;
  GlobalHotKeys& hotKeys_;
};

}  // namespace varnok::platform
