#include "platform/qt/X11.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <vector>

namespace varnok::platform::x11 {

xcb_connection_t* Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root() {
  xcb_connection_t* c = Connection();
  if (!c) return XCB_NONE;
  const xcb_setup_t* setup = xcb_get_setup(c);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  return it.rem ? it.data->root : XCB_NONE;
}

xcb_atom_t Atom(const char* name) {
  xcb_connection_t* c = Connection();
  if (!c) return XCB_NONE;
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : XCB_NONE;
}

void SkipTaskList(xcb_window_t window, bool mapped) {
  xcb_connection_t* c = Connection();
  if (!c || window == XCB_NONE) return;
  const xcb_atom_t state = Atom("_NET_WM_STATE");
  const xcb_atom_t wanted[] = {Atom("_NET_WM_STATE_SKIP_TASKBAR"),
                               Atom("_NET_WM_STATE_SKIP_PAGER")};

  if (mapped) {
    // EWMH: a mapped window's state belongs to the window manager; ask it.
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = state;
    ev.data.data32[0] = 1;  // _NET_WM_STATE_ADD
    ev.data.data32[1] = wanted[0];
    ev.data.data32[2] = wanted[1];
    ev.data.data32[3] = 1;  // source: a normal application
    xcb_send_event(c, 0, Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    xcb_flush(c);
    return;
  }

  std::vector<xcb_atom_t> atoms;
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
  if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
  }
  for (xcb_atom_t a : wanted)
    if (std::find(atoms.begin(), atoms.end(), a) == atoms.end()) atoms.push_back(a);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(atoms.size()), atoms.data());
  xcb_flush(c);
}

}  // namespace varnok::platform::x11
