/*
 * Thin helpers over Qt's own xcb connection. Each call fetches the connection anew and returns an
 * empty result (XCB_NONE, 0, an empty vector, nullopt or false) when there is none. Every reply is
 * awaited at once and held by a Reply, so it is freed on every return path. Atom caches interned
 * names in one map that all later calls share. SendToRoot and AddWmStates flush so the server gets
 * the request without delay.
 */
#include "platform/qt/X11.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <map>

namespace varnok::platform::x11 {

xcb_connection_t* Connection() {
  // qGuiApp is null before the QApplication exists, so calls made that early get no connection.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root() {
  xcb_connection_t* c = Connection();
  if (!c) return XCB_NONE;
  const xcb_setup_t* setup = xcb_get_setup(c);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  // Only the first screen's root is used; a setup that lists no screens gives XCB_NONE.
  return it.rem ? it.data->root : XCB_NONE;
}

xcb_atom_t Atom(const char* name) {
  // The transparent comparator lets the lookup below take a string_view without building a string.
  // A failed intern is not stored, so it is asked for again next time.
  static std::map<std::string, xcb_atom_t, std::less<>> interned;
  if (auto it = interned.find(std::string_view(name)); it != interned.end()) return it->second;
  xcb_connection_t* c = Connection();
  if (!c) return XCB_NONE;
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  if (!reply) return XCB_NONE;
  interned.emplace(name, reply->atom);
  return reply->atom;
}

std::vector<uint32_t> Property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  xcb_connection_t* c = Connection();
  if (!c || window == XCB_NONE) return {};
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 4096), nullptr));
  if (!reply || reply->format != 32 || reply->type != type) return {};
  const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
  // The value length is in bytes: 12 bytes give 3 items.
  return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

std::optional<std::string> TextProperty(xcb_window_t window, xcb_atom_t property) {
  xcb_connection_t* c = Connection();
  if (!c || window == XCB_NONE) return std::nullopt;
  Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
  if (!reply || reply->type == XCB_NONE || reply->format != 8) return std::nullopt;
  const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
  const std::string_view bytes(data, xcb_get_property_value_length(reply.get()));
  // Any type other than STRING, UTF8_STRING for one, is returned byte for byte.
  if (reply->type != XCB_ATOM_STRING) return std::string(bytes);
  std::string utf8;  // ICCCM STRING is Latin-1
  for (const unsigned char ch : bytes) {
    if (ch < 0x80) {
      utf8 += static_cast<char>(ch);
    } else {
      // Latin-1 0xE9 becomes 0xC3 0xA9: the top two bits go into the lead byte, the low six into
      // the continuation byte.
      utf8 += static_cast<char>(0xC0 | (ch >> 6));
      utf8 += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return utf8;
}

void SendToRoot(xcb_window_t window, xcb_atom_t type, const std::array<uint32_t, 5>& data) {
  xcb_connection_t* c = Connection();
  if (!c) return;
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = window;
  ev.type = type;
  std::copy(data.begin(), data.end(), ev.data.data32);
  // Propagate is 0, so only clients selecting substructure redirect or notify on the root receive
  // it.
  xcb_send_event(c, 0, Root(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ev));
  xcb_flush(c);
}

bool SelectionOwned(const char* name) {
  xcb_connection_t* c = Connection();
  if (!c) return false;
  Reply<xcb_get_selection_owner_reply_t> reply(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, Atom(name)), nullptr));
  return reply && reply->owner != XCB_NONE;
}

void AddWmStates(xcb_window_t window, xcb_atom_t first, xcb_atom_t second, bool mapped) {
  xcb_connection_t* c = Connection();
  if (!c || window == XCB_NONE) return;
  const xcb_atom_t state = Atom("_NET_WM_STATE");
  if (mapped) {
    // EWMH: a mapped window's state belongs to the window manager; ask it. The last item
    // says the request comes from a normal application.
    SendToRoot(window, state, {1 /* _NET_WM_STATE_ADD */, first, second, 1, 0});
    return;
  }
  // The current list is read first and only missing states are appended, so none is listed twice;
  // XCB_NONE arguments are skipped.
  std::vector<uint32_t> atoms = Property32(window, state, XCB_ATOM_ATOM);
  for (xcb_atom_t a : {first, second})
    if (a != XCB_NONE && std::find(atoms.begin(), atoms.end(), a) == atoms.end())
      atoms.push_back(a);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(atoms.size()), atoms.data());
  xcb_flush(c);
}

void SkipTaskList(xcb_window_t window, bool mapped) {
  AddWmStates(window, Atom("_NET_WM_STATE_SKIP_TASKBAR"), Atom("_NET_WM_STATE_SKIP_PAGER"), mapped);
}

uint8_t Depth(xcb_window_t window) {
  xcb_connection_t* c = Connection();
  if (!c) return 0;
  Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  return geometry ? geometry->depth : 0;
}

}  // namespace varnok::platform::x11
