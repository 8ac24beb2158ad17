/*
 * Watches for the X screen saver turning on by installing itself as a Qt native event filter once
 * the MIT-SCREEN-SAVER extension is found, then calling the stored callback on each notify event
 * whose state is on. Start sets everything up before any event is matched, and the destructor
 * removes the filter only if Start installed it.
 */
#include "platform/qt/ScreenSaverWatch.h"

#include <QCoreApplication>

#include <xcb/screensaver.h>

#include <utility>

#include "platform/qt/Trace.h"
#include "platform/qt/X11.h"

namespace varnok::platform {

ScreenSaverWatch::ScreenSaverWatch(EventLog& log) : log_(log) {}

ScreenSaverWatch::~ScreenSaverWatch() {
  if (filtering_) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void ScreenSaverWatch::Start(std::function<void()> onStarted) {
  if (filtering_) return;
  xcb_connection_t* c = x11::Connection();
  // Without X there is no screen saver to watch; the desktop says so already.
  if (!c) return;
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_screensaver_id);
  if (!extension || !extension->present) {
    log_.LogEvent("screen saver: the X server has no MIT-SCREEN-SAVER extension; it never locks");
    return;
  }
  onStarted_ = std::move(onStarted);
  // The extension's events are numbered from its first_event, so the notify code is that base plus
  // XCB_SCREENSAVER_NOTIFY.
  notifyEvent_ = static_cast<uint8_t>(extension->first_event + XCB_SCREENSAVER_NOTIFY);
  QCoreApplication::instance()->installNativeEventFilter(this);
  filtering_ = true;
  // Only the notify events are asked for: the server's settings stay as the user set them.
  xcb_screensaver_select_input(c, x11::Root(), XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
  xcb_flush(c);
}

bool ScreenSaverWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<xcb_generic_event_t*>(message);
  // The top bit of response_type marks an event sent by another client; it is masked off so such a
  // notify matches too.
  if ((event->response_type & ~0x80) != notifyEvent_) return false;
  const auto* notify = reinterpret_cast<const xcb_screensaver_notify_event_t*>(event);
  if (notify->state != XCB_SCREENSAVER_STATE_ON) return false;
  trace::Line("screensaver on %lld", trace::NowNs());
  if (onStarted_) onStarted_();
  // Always false, so Qt and other filters still get the event.
  return false;
}

}  // namespace varnok::platform
