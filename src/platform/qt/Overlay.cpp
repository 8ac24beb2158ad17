#include "platform/qt/Overlay.h"

#include <QWidget>

#include <unistd.h>
#include <xcb/composite.h>
#include <xcb/shape.h>

#include <algorithm>
#include <vector>

#include "platform/qt/OwnWindows.h"
#include "platform/qt/Trace.h"
#include "platform/qt/X11.h"
#include "watchdog/Protocol.h"

namespace varnok::platform::overlay {

namespace {

xcb_window_t held = XCB_NONE;
std::vector<xcb_window_t> adopted;      // moved in while held, oldest first
std::vector<xcb_window_t> withdrawing;  // left by the window manager, to move in then

bool Present(xcb_connection_t* c, xcb_extension_t* extension) {
  const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
  return data && data->present;
}

// The overlay window came with version 0.3 of the extension; asked once.
bool CompositeUsable(xcb_connection_t* c) {
  static const bool usable = [c] {
    if (!Present(c, &xcb_composite_id)) return false;
    x11::Reply<xcb_composite_query_version_reply_t> version(xcb_composite_query_version_reply(
        c, xcb_composite_query_version(c, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION),
        nullptr));
    return version && (version->major_version > 0 || version->minor_version >= 3);
  }();
  return usable;
}

// Windows gone meanwhile answer with an error, which is dropped here rather than reported.
void Reparent(xcb_connection_t* c, xcb_window_t window, xcb_window_t parent, int16_t x, int16_t y) {
  xcb_discard_reply(c, xcb_reparent_window_checked(c, window, parent, x, y).sequence);
}

// Moves the window in. Qt takes a window's parent other than the root for a window manager's
// frame, and the window's place in it for the frame's width, unless the window says it has
// none (read where the window manager names _NET_FRAME_EXTENTS supported, as most do): then a
// move by the program (a dialog dragged by its drawn title) lands where it should.
void MoveIn(xcb_connection_t* c, xcb_window_t window, int16_t x, int16_t y) {
  Reparent(c, window, held, x, y);
  const uint32_t noFrame[] = {0, 0, 0, 0};
  xcb_discard_reply(c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, window,
                                                   x11::Atom("_NET_FRAME_EXTENTS"),
                                                   XCB_ATOM_CARDINAL, 32, 4, noFrame)
                           .sequence);
  adopted.push_back(window);
}

bool Holds(xcb_window_t window) {
  return held != XCB_NONE && std::ranges::find(adopted, window) != adopted.end();
}

// The cover of the crash watchdog that started this instance (watchdog/Protocol.h): it holds
// the grabs until this instance takes them from it, and goes with the watchdog's client then.
bool ParentWatchdogCover(xcb_connection_t* c, xcb_window_t window) {
  x11::Reply<xcb_get_property_reply_t> mark(
      xcb_get_property_reply(c,
                             xcb_get_property(c, 0, window, x11::Atom(watchdog::kWatchdogProperty),
                                              XCB_ATOM_CARDINAL, 0, 1),
                             nullptr));
  return mark && xcb_get_property_value_length(mark.get()) == 4 &&
         *static_cast<const uint32_t*>(xcb_get_property_value(mark.get())) ==
             static_cast<uint32_t>(getppid());
}

// Another client's window in the held overlay window would be drawn above the lock
// whenever it is raised there: it is kept unmapped, so no raise of its shows it.
void HideForeign(xcb_connection_t* c, xcb_window_t window) {
  if (own::Window(window) || ParentWatchdogCover(c, window)) return;
  xcb_discard_reply(c, xcb_unmap_window_checked(c, window).sequence);
  trace::Line("overlay child hidden %lld", trace::NowNs());
}

}  // namespace

bool Take() {
  if (held != XCB_NONE) return true;
  xcb_connection_t* c = x11::Connection();
  // A compositor paints the whole screen, its own picture of the root's children, over the
  // overlay window's children as well: the lock would not be seen.
  if (!c || !CompositeUsable(c) || x11::SelectionOwned("_NET_WM_CM_S0")) return false;
  x11::Reply<xcb_composite_get_overlay_window_reply_t> reply(xcb_composite_get_overlay_window_reply(
      c, xcb_composite_get_overlay_window(c, x11::Root()), nullptr));
  if (!reply || reply->overlay_win == XCB_NONE) return false;
  held = reply->overlay_win;
  // Without an input shape the whole window takes input, its children included.
  if (Present(c, &xcb_shape_id))
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, held, 0, 0, XCB_PIXMAP_NONE);
  // Its own unmap (by a compositor or anyone else) and what its children do are seen.
  const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, held, XCB_CW_EVENT_MASK, &events);
  // A compositor holding it may keep it unmapped.
  xcb_map_window(c, held);
  // Windows another client put in there before: its later ones are hidden as they map.
  x11::Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(c, xcb_query_tree(c, held), nullptr));
  if (tree) {
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
      HideForeign(c, children[i]);
  }
  xcb_flush(c);
  return true;
}

void Release() {
  if (held == XCB_NONE) return;
  xcb_connection_t* c = x11::Connection();
  // Windows the window manager has not given back yet are left to it, shown.
  for (xcb_window_t w : withdrawing)
    if (const QWidget* widget = own::Window(w); c && widget && widget->isVisible())
      xcb_map_window(c, w);
  withdrawing.clear();
  if (!c) {
    held = XCB_NONE;
    adopted.clear();
    return;
  }
  const xcb_window_t root = x11::Root();
  // The overlay window lies at 0,0: a place in it is the same place on the root. Every
  // window's place is asked for before any answer is read.
  std::vector<xcb_get_geometry_cookie_t> cookies;
  cookies.reserve(adopted.size());
  for (xcb_window_t w : adopted) cookies.push_back(xcb_get_geometry(c, w));
  for (size_t i = 0; i < adopted.size(); ++i) {
    xcb_generic_error_t* error = nullptr;
    x11::Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, cookies[i], &error));
    x11::Reply<xcb_generic_error_t> freeError(error);
    if (geometry) Reparent(c, adopted[i], root, geometry->x, geometry->y);
  }
  adopted.clear();
  // The focus fell back onto the overlay window when the program's window that had it went:
  // it goes to the root, as it did when those windows were the root's own, and not to
  // nothing when the overlay window goes.
  x11::Reply<xcb_get_input_focus_reply_t> focus(
      xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  if (focus && focus->focus == held)
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_NONE, root, XCB_CURRENT_TIME);
  const uint32_t none = 0;
  xcb_change_window_attributes(c, held, XCB_CW_EVENT_MASK, &none);
  // Clicks pass through it again for a compositor that keeps it.
  if (Present(c, &xcb_shape_id))
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, held,
                         0, 0, 0, nullptr);
  xcb_composite_release_overlay_window(c, root);
  held = XCB_NONE;
  xcb_flush(c);
}

xcb_window_t Window() {
  return held;
}

void Adopt(xcb_window_t window) {
  xcb_connection_t* c = x11::Connection();
  if (!c || held == XCB_NONE || window == XCB_NONE || Holds(window) ||
      std::ranges::find(withdrawing, window) != withdrawing.end())
    return;
  const xcb_window_t root = x11::Root();
  x11::Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
  if (!tree) return;
  if (tree->parent != root) {
    // In a window manager's frame: taken out of it, the window manager would put it back on
    // the root and leave it unmapped. It is withdrawn instead (unmapped, with the synthetic
    // unmap ICCCM asks for), and moves in once the window manager has given it back.
    xcb_unmap_window(c, window);
    xcb_unmap_notify_event_t unmap{};
    unmap.response_type = XCB_UNMAP_NOTIFY;
    unmap.event = root;
    unmap.window = window;
    xcb_send_event(c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&unmap));
    withdrawing.push_back(window);
    xcb_flush(c);
    return;
  }
  x11::Reply<xcb_get_geometry_reply_t> at(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
  if (!at) return;
  MoveIn(c, window, at->x, at->y);
  xcb_flush(c);
}

void OnEvent(const xcb_generic_event_t& event) {
  xcb_connection_t* c = x11::Connection();
  if (!c || held == XCB_NONE) return;
  switch (event.response_type & ~0x80) {
    case XCB_MAP_NOTIFY: {
      // Before the next event is read, so it never stays above the lock for longer.
      const auto& map = reinterpret_cast<const xcb_map_notify_event_t&>(event);
      if (map.event != held || map.window == held) return;
      HideForeign(c, map.window);
      break;
    }
    case XCB_UNMAP_NOTIFY: {
      const auto& unmap = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
      if (unmap.window != held) return;
      xcb_map_window(c, held);
      break;
    }
    case XCB_REPARENT_NOTIFY: {
      // A withdrawn window given back to the root by its window manager moves in, and shows
      // again if it is still meant to.
      const auto& reparent = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
      if (reparent.event != reparent.window || reparent.parent != x11::Root()) return;
      if (std::erase(withdrawing, reparent.window) == 0) return;
      MoveIn(c, reparent.window, reparent.x, reparent.y);
      if (const QWidget* w = own::Window(reparent.window); w && w->isVisible())
        xcb_map_window(c, reparent.window);
      break;
    }
    default:
      return;
  }
  xcb_flush(c);
}

}  // namespace varnok::platform::overlay
