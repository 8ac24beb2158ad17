#include "platform/qt/DockWindows.h"

#include <QCoreApplication>

#include <algorithm>

#include "platform/qt/Trace.h"
#include "platform/qt/X11.h"

namespace varnok::platform {

DockWindows::~DockWindows() {
  Watch(false);
}

void DockWindows::Watch(bool watch) {
  if (watch == hiding_) return;
  hiding_ = watch;
  if (auto* app = QCoreApplication::instance()) {
    if (watch)
      app->installNativeEventFilter(this);
    else
      app->removeNativeEventFilter(this);
  }
}

bool DockWindows::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t" || !hiding_) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const xcb_window_t root = x11::Root();
  bool look = false;
  switch (event->response_type & ~0x80) {
    case XCB_MAP_NOTIFY: {
      // A window that maps on the root may be a panel, or a window manager's frame around one.
      const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
      look = map->event == root && map->window != root;
      break;
    }
    case XCB_PROPERTY_NOTIFY: {
      // A new client of the window manager may be a panel whose frame mapped before the
      // window manager listed it.
      const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
      look = property->window == root && property->atom == x11::Atom("_NET_CLIENT_LIST");
      break;
    }
    default:
      break;
  }
  // Rare while locked: looked at at once (a timer would have to outlive this object). Hides
  // only those shown now: the panels hidden before are unmapped already.
  if (look) Hide();
  return false;
}

std::vector<xcb_window_t> DockWindows::Find() {
  xcb_connection_t* c = x11::Connection();
  if (!c) return {};
  const xcb_window_t root = x11::Root();
  // The window manager's client list names the docks it manages (inside its frames); a
  // dock it does not manage, or one on a desktop without a window manager, is a child of
  // the root.
  std::vector<xcb_window_t> candidates;
  for (uint32_t w : x11::Property32(root, x11::Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW))
    candidates.push_back(w);
  x11::Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  if (tree) {
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
      if (std::find(candidates.begin(), candidates.end(), children[i]) == candidates.end())
        candidates.push_back(children[i]);
  }

  // Every window's type is asked for before any answer is read: one round trip in all.
  const xcb_atom_t type = x11::Atom("_NET_WM_WINDOW_TYPE");
  const xcb_atom_t dock = x11::Atom("_NET_WM_WINDOW_TYPE_DOCK");
  std::vector<xcb_get_property_cookie_t> cookies;
  cookies.reserve(candidates.size());
  for (xcb_window_t w : candidates)
    cookies.push_back(xcb_get_property(c, 0, w, type, XCB_ATOM_ATOM, 0, 32));
  std::vector<xcb_window_t> docks;
  for (size_t i = 0; i < candidates.size(); ++i) {
    // A window that is gone meanwhile answers with an error, freed here as well.
    xcb_generic_error_t* error = nullptr;
    x11::Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookies[i], &error));
    x11::Reply<xcb_generic_error_t> freeError(error);
    if (!reply || reply->format != 32) continue;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    if (std::find(atoms, atoms + n, dock) != atoms + n) docks.push_back(candidates[i]);
  }
  return docks;
}

void DockWindows::Hide() {
  xcb_connection_t* c = x11::Connection();
  if (!c) return;
  const std::vector<xcb_window_t> docks = Find();
  std::vector<xcb_get_window_attributes_cookie_t> cookies;
  cookies.reserve(docks.size());
  for (xcb_window_t w : docks) cookies.push_back(xcb_get_window_attributes(c, w));
  int unmapped = 0;
  for (size_t i = 0; i < docks.size(); ++i) {
    xcb_generic_error_t* error = nullptr;
    x11::Reply<xcb_get_window_attributes_reply_t> attrs(
        xcb_get_window_attributes_reply(c, cookies[i], &error));
    x11::Reply<xcb_generic_error_t> freeError(error);
    // Only what is shown now; a dock already hidden stays hidden after Show().
    if (!attrs || attrs->map_state == XCB_MAP_STATE_UNMAPPED) continue;
    // In the program's save-set: should the program end while locked, the X server maps the
    // dock again when the connection closes, so no panel stays hidden for good.
    xcb_change_save_set(c, XCB_SET_MODE_INSERT, docks[i]);
    xcb_unmap_window(c, docks[i]);
    ++unmapped;
    // Shown again since it was hidden, or a new window under an old one's id (a panel that
    // restarts gets the ids it had): hidden again, and remembered once.
    if (std::find(hidden_.begin(), hidden_.end(), docks[i]) == hidden_.end())
      hidden_.push_back(docks[i]);
  }
  xcb_flush(c);
  if (unmapped > 0) trace::Line("panels hidden %d", unmapped);
  Watch(true);
}

void DockWindows::Show() {
  Watch(false);
  xcb_connection_t* c = x11::Connection();
  if (!c) return;
  // Checked: a dock that ended meanwhile answers with an error, which is no event to report.
  std::vector<xcb_void_cookie_t> cookies;
  cookies.reserve(hidden_.size());
  for (xcb_window_t w : hidden_) {
    cookies.push_back(xcb_change_save_set_checked(c, XCB_SET_MODE_DELETE, w));
    cookies.push_back(xcb_map_window_checked(c, w));
  }
  for (xcb_void_cookie_t cookie : cookies)
    x11::Reply<xcb_generic_error_t>(xcb_request_check(c, cookie));
  hidden_.clear();
}

}  // namespace varnok::platform
