/*
 * Tracks who owns the _NET_WM_CM_S0 selection on the root window through XFixes selection
 * notifies. Start asks for the extension's version, records the notify event code and selects
 * owner changes. Stop clears the selection mask, and Changed matches incoming events against the
 * recorded code.
 */
#include "platform/qt/CompositorWatch.h"

#include <xcb/xfixes.h>

#include "platform/qt/X11.h"

namespace varnok::platform {

namespace {

constexpr uint32_t kOwnerEvents = XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE;

void Select(xcb_connection_t* c, uint32_t mask) {
  xcb_xfixes_select_selection_input(c, x11::Root(), x11::Atom("_NET_WM_CM_S0"), mask);
  xcb_flush(c);
}

}  // namespace

void CompositorWatch::Start() {
  xcb_connection_t* c = x11::Connection();
  if (watching_ || !c) return;
  const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, &xcb_xfixes_id);
  if (!data || !data->present) return;
  // The extension answers nothing else before its version is asked for.
  x11::Reply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
      c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr));
  if (!version) return;
  // Extension event codes are assigned per server, so the notify code is the extension's base
  // event plus its offset.
  notify_ = data->first_event + XCB_XFIXES_SELECTION_NOTIFY;
  watching_ = true;
  Select(c, kOwnerEvents);
}

void CompositorWatch::Stop() {
  if (!watching_) return;
  watching_ = false;
  if (xcb_connection_t* c = x11::Connection()) Select(c, 0);
}

bool CompositorWatch::Changed(const xcb_generic_event_t& event) const {
  // The top bit marks events sent by another client with SendEvent; masking it lets those match
  // too.
  if (!watching_ || (event.response_type & ~0x80) != notify_) return false;
  const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
  return notify.window == x11::Root() && notify.selection == x11::Atom("_NET_WM_CM_S0");
}

}  // namespace varnok::platform
