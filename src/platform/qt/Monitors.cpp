#include "platform/qt/Monitors.h"

#include <xcb/randr.h>

#include "platform/qt/X11.h"

namespace varnok::platform::monitors {

namespace {

QRect RootArea() {
  xcb_connection_t* c = x11::Connection();
  if (!c) return {};
  x11::Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, x11::Root()), nullptr));
  return geometry ? QRect(0, 0, geometry->width, geometry->height) : QRect();
}

}  // namespace

Layout Current() {
  xcb_connection_t* c = x11::Connection();
  if (!c) return {};
  Layout layout;
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
  if (randr && randr->present) {
    // An error (RandR before 1.5) leaves no reply: the root stands in.
    xcb_generic_error_t* error = nullptr;
    x11::Reply<xcb_randr_get_monitors_reply_t> reply(xcb_randr_get_monitors_reply(
        c, xcb_randr_get_monitors(c, x11::Root(), 1 /* active ones only */), &error));
    x11::Reply<xcb_generic_error_t> freeError(error);
    if (reply) {
      for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
           xcb_randr_monitor_info_next(&it)) {
        const QRect monitor(it.data->x, it.data->y, it.data->width, it.data->height);
        if (monitor.isEmpty()) continue;
        layout.all = layout.all.united(monitor);
        if (it.data->primary || layout.primary.isEmpty()) layout.primary = monitor;
      }
    }
  }
  if (layout.all.isEmpty()) layout.all = layout.primary = RootArea();
  return layout;
}

bool MayHaveChanged(const xcb_generic_event_t& event) {
  const uint8_t type = event.response_type & ~0x80;
  if (type == XCB_CONFIGURE_NOTIFY) {
    // Qt drops a ConfigureNotify when a later one reported to the same window is queued. With
    // the root's substructure selected (while locked), the root's own one may give way to a
    // child's (the lock window fitted, a panel moved): any reported through the root counts.
    const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
    return configure.event == x11::Root();
  }
  xcb_connection_t* c = x11::Connection();
  const xcb_query_extension_reply_t* randr = c ? xcb_get_extension_data(c, &xcb_randr_id) : nullptr;
  if (!randr || !randr->present) return false;
  return type == randr->first_event + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
         type == randr->first_event + XCB_RANDR_NOTIFY;
}

}  // namespace varnok::platform::monitors
