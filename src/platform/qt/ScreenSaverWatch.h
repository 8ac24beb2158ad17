// The X server's screen saver turning on (its idle timeout, `xset s activate`), as the
// MIT-SCREEN-SAVER extension reports it on the root window. The server's screen saver
// settings are never changed: `xset s off` turns this off. Without the extension one
// event log line says so. VARNOK_TRACE=1: `screensaver on NS`.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <cstdint>
#include <functional>

#include "platform/EventLog.h"

namespace varnok::platform {

class ScreenSaverWatch : public QAbstractNativeEventFilter {
 public:
  explicit ScreenSaverWatch(EventLog& log);
  ~ScreenSaverWatch() override;
  ScreenSaverWatch(const ScreenSaverWatch&) = delete;
  ScreenSaverWatch& operator=(const ScreenSaverWatch&) = delete;

  // Reports each start of the screen saver to `onStarted` from now on; once.
  void Start(std::function<void()> onStarted);

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  EventLog& log_;
  std::function<void()> onStarted_;
  bool filtering_ = false;
  uint8_t notifyEvent_ = 0;
};

}  // namespace varnok::platform
